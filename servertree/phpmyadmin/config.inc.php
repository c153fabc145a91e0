<?php
// phpMyAdmin in a Vantrel application folder. It logs in to the application's own database server
// as its root account, through the socket in the user's private work directory (PHPRC), with no
// login form: only this user's program starts that server, and the site's per-run key keeps
// other users and other browsers out. Its temporary files and cache go to the work directory, so
// that it also runs from a read-only folder.
declare(strict_types=1);

$work = (string) getenv('PHPRC');
foreach (['tmp', 'cache'] as $folder) {
    if (!is_dir("$work/phpmyadmin/$folder")) {
        @mkdir("$work/phpmyadmin/$folder", 0700, true);
    }
}

// Only cookie logins use it; phpMyAdmin asks for one all the same.
$cfg['blowfish_secret'] = random_bytes(32);

$cfg['Servers'][1] = [
    'auth_type' => 'config',
    'host' => 'localhost',
    'connect_type' => 'socket',
    'socket' => "$work/mysql.sock",
    'user' => 'root',
    'password' => '',
    'AllowNoPassword' => true,
];
$cfg['TempDir'] = "$work/phpmyadmin/tmp";
$cfg['UploadDir'] = '';
$cfg['SaveDir'] = '';
$cfg['VersionCheck'] = false;
$cfg['SendErrorReports'] = 'never';
