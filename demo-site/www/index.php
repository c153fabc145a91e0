<?php
require __DIR__ . '/layout.php';
page_start('Welcome');
$variables = ['PHPRC', 'OS_LANGUAGE', 'SERVER_FILENAME', 'SERVER_FILEVERSION', 'SERVER_APPNAME',
              'SERVER_MYSQLPORT', 'SERVER_MYSQLSOCKET', 'SERVER_DATADIR', 'PHP_EXE', 'OPENSSL_CONF', 'SSLEAY_CONF'];
?>
<div class="card">
  <p>This site runs on a web server with PHP <strong id="php-version"><?= htmlspecialchars(PHP_VERSION) ?></strong>
     that the program started from its own folder, and is shown in the program's own window.</p>
  <p>Database port for PHP: <strong id="mysql-port"><?= htmlspecialchars((string) ini_get('mysqli.default_port')) ?></strong>
     (0 when the folder has no database server).</p>
</div>
<h3>What the program hands to the servers</h3>
<table id="environment">
  <tr><th>Variable</th><th>Value</th></tr>
<?php foreach ($variables as $name): ?>
  <tr><td><?= $name ?></td><td id="env-<?= $name ?>"><?= htmlspecialchars((string) getenv($name)) ?></td></tr>
<?php endforeach; ?>
</table>
<h3>Try</h3>
<ul>
  <li><a href="/guestbook.php">The guest book</a>: entries stored in the database server, or in SQLite without one.</li>
  <li><a href="/windows.php">New windows</a>: a placed and sized popup, and a link that opens a new window.</li>
  <li><a href="/download.php">A file to download</a>.</li>
  <li><a href="/long.php">A long page</a> to find text in and to print.</li>
  <li><a href="/vantrel-help">The help page</a>.</li>
</ul>
<?php page_end();
