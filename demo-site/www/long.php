<?php
require __DIR__ . '/layout.php';
page_start('A long page');
$words = ['server', 'window', 'folder', 'settings', 'favorites', 'splash', 'port', 'database', 'site', 'program'];
for ($i = 1; $i <= 200; $i++) {
    $a = $words[$i % 10];
    $b = $words[($i * 7) % 10];
    echo "<p id=\"p{$i}\"><strong>Paragraph {$i}.</strong> The {$a} and the {$b} work together here; "
       . "search for \"needle{$i}\" to find this line, or print the page to see every paragraph.</p>\n";
}
page_end();
