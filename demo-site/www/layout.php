<?php
// The frame every page of the demo shares.
function page_start(string $title): void {
    $appName = htmlspecialchars(getenv('SERVER_APPNAME') ?: 'Vantrel');
    echo "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">";
    echo '<title>' . htmlspecialchars($title) . "</title><link rel=\"stylesheet\" href=\"/style.css\"></head><body>\n";
    echo "<header><h1>{$appName} demo site</h1></header>\n";
    echo '<nav><a href="/">Home</a><a href="/guestbook.php">Guest book</a><a href="/windows.php">Windows</a>'
       . '<a href="/download.php">Download</a><a href="/long.php">Long page</a><a href="/vantrel-help">Help</a></nav>';
    echo "\n<main>\n<h2>" . htmlspecialchars($title) . "</h2>\n";
}

function page_end(): void {
    echo "\n</main></body></html>\n";
}
