<?php
// The guest book's storage: the database server through its socket in the work directory when the
// folder has one, otherwise an SQLite file in the work directory.
function guestbook_pdo(): array {
    if ((int) ini_get('mysqli.default_port') > 0) {
        $socket = ini_get('pdo_mysql.default_socket');
        $pdo = new PDO("mysql:unix_socket={$socket};dbname=vantrel;charset=utf8mb4", 'root', '',
                       [PDO::ATTR_ERRMODE => PDO::ERRMODE_EXCEPTION]);
        return [$pdo, 'MariaDB'];
    }
    $pdo = new PDO('sqlite:' . getenv('PHPRC') . '/guestbook.sqlite', null, null,
                   [PDO::ATTR_ERRMODE => PDO::ERRMODE_EXCEPTION]);
    $pdo->exec('CREATE TABLE IF NOT EXISTS guestbook (id INTEGER PRIMARY KEY AUTOINCREMENT,
                name TEXT NOT NULL, message TEXT NOT NULL, created TEXT NOT NULL DEFAULT CURRENT_TIMESTAMP)');
    return [$pdo, 'SQLite'];
}
