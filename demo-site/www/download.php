<?php
// Offers the sample file as a download rather than showing it.
if (isset($_GET['get'])) {
    $file = __DIR__ . '/files/vantrel-sample.txt';
    header('Content-Type: text/plain; charset=utf-8');
    header('Content-Disposition: attachment; filename="vantrel-sample.txt"');
    header('Content-Length: ' . filesize($file));
    readfile($file);
    exit;
}
require __DIR__ . '/layout.php';
page_start('Download');
?>
<div class="card">
  <p><a id="download" href="/download.php?get=1">Download vantrel-sample.txt</a>
     (<?= filesize(__DIR__ . '/files/vantrel-sample.txt') ?> bytes). The program asks where to save it.</p>
</div>
<?php page_end();
