#include "down_size.h"

#include "../config/directories.h"
#include "../config/file_ops.h"
#include "../config/ini_file.h"
#include "../server/process_control.h"
#include "../server/show_state.h"

#include <QCoreApplication>
#include <QThread>

namespace vantrel {

// What the assembled server tree (servertree/assemble) holds of each group: Debian's PHP 8.2
// extensions, its MariaDB and the site's phpMyAdmin. Zend Optimizer's successor is Zend OPcache,
// mime_magic's is fileinfo. ionCube, MHASH (built into PHP's hash) and OpenSSL (built into
// Debian's PHP) have nothing of their own in the tree: their boxes are offered disabled.
const std::array<DownSizeGroup, 16> DownSizeGroups{{
    {"chkMySQL", "Delete MySQL",
     {{DownSizeStep::Folder, "data"},
      {DownSizeStep::Folder, "bin/mysql"},
      {DownSizeStep::File, "bin/php/ext/mysqlnd.so"},
      {DownSizeStep::File, "bin/php/ext/mysqli.so"},
      {DownSizeStep::File, "bin/php/ext/pdo_mysql.so"},
      {DownSizeStep::FavoritesKey, "DIRS", "MySQL data directory"}}},
    {"chkSQLite", "Delete SQLite",
     {{DownSizeStep::File, "bin/php/ext/pdo_sqlite.so"}, {DownSizeStep::File, "bin/php/ext/sqlite3.so"}}},
    {"chkZend", "Delete Zend Optimizer", {{DownSizeStep::File, "bin/php/ext/opcache.so"}}},
    {"chkIonCube", "Delete ionCube PHP Loader", {}},
    {"chkGd2", "Delete GD", {{DownSizeStep::File, "bin/php/ext/gd.so"}}},
    {"chkMbstring", "Delete Multibyte (php_mbstring.dll)",
     {{DownSizeStep::File, "bin/php/ext/mbstring.so"}, {DownSizeStep::File, "bin/php/ext/exif.so"}}},
    {"chkImap", "Delete IMAP", {{DownSizeStep::File, "bin/php/ext/imap.so"}}},
    {"chkCurl", "Delete cURL", {{DownSizeStep::File, "bin/php/ext/curl.so"}}},
    {"chkMcrypt", "Delete mcrypt", {{DownSizeStep::File, "bin/php/ext/mcrypt.so"}}},
    {"chkMhash", "Delete MHASH", {}},
    {"chkSockets", "Delete Sockets", {{DownSizeStep::File, "bin/php/ext/sockets.so"}}},
    {"chkMime", "Delete mime_magic", {{DownSizeStep::File, "bin/php/ext/fileinfo.so"}}},
    {"chkPHPMyAdmin", "Delete phpMyAdmin",
     {{DownSizeStep::Folder, "www/phpmyadmin"},
      {DownSizeStep::Folder, "data/phpmyadmin"},
      {DownSizeStep::Folder, "bin/phpmyadmin"},
      {DownSizeStep::FavoritesKey, "URLS", "phpMyAdmin"}}},
    {"chkOpenSSL", "Delete OpenSSL", {}},
    {"chkXmlrpc", "Delete xmlrpc", {{DownSizeStep::File, "bin/php/ext/xmlrpc.so"}}},
    {"chkExif", "Delete EXIF", {{DownSizeStep::File, "bin/php/ext/exif.so"}}},
}};

namespace {

QString beside(const char* path) {
    return TSysKit::AppPath() + QLatin1String(path);
}

void deleteGroup(const DownSizeGroup& group) {
    for (const DownSizeStep& step : group.steps) {
        switch (step.kind) {
        case DownSizeStep::Folder:
            TSysKit::DeletePath(beside(step.path));
            break;
        case DownSizeStep::File:
            TSysKit::DeleteFileIfExists(beside(step.path));
            break;
        case DownSizeStep::FavoritesKey:
            if (TSysKit::FileExists(beside("bin/Favorites.ini"))) {
                TSysKit::IniDeleteKey(beside("bin/Favorites.ini"), QLatin1String(step.path), QLatin1String(step.key));
            }
            break;
        }
    }
}

bool noneExists(std::initializer_list<const char*> files) {
    for (const char* file : files) {
        if (TSysKit::FileExists(beside(file))) {
            return false;
        }
    }
    return true;
}

// Files that only the deleted extensions needed. (The SSL libraries stay: Debian's PHP and
// Apache link them themselves.)
void applyFollowUpRules() {
    if (noneExists({"bin/php/ext/pdo_mysql.so", "bin/php/ext/pdo_sqlite.so"})) {
        TSysKit::DeleteFileIfExists(beside("bin/php/ext/pdo.so"));
    }
}

} // namespace

bool DownSizeGroupIsPresent(const DownSizeGroup& group, const QString& appDir) {
    for (const DownSizeStep& step : group.steps) {
        const QString path = appDir + QLatin1Char('/') + QLatin1String(step.path);
        if ((step.kind == DownSizeStep::File && TSysKit::FileExists(path)) ||
            (step.kind == DownSizeStep::Folder && TSysKit::DirectoryExists(path))) {
            return true;
        }
    }
    return false;
}

void RunDownSizeMode(const QStringList& arguments) {
    TSysKit::TCardinalArray others = TSysKit::FindProcessesByPath(TSysKit::ExePath());
    others.removeAll(static_cast<TSysKit::ProcessId>(QCoreApplication::applicationPid()));
    if (!TSysKit::WaitUntilAllEnded(others, DownSizeWaitLimit)) {
        return; // another instance stays: nothing is changed under it
    }
    QThread::msleep(60);
    for (qsizetype position = 2; position < 2 + qsizetype(DownSizeGroups.size()); ++position) {
        if (arguments.size() > position && arguments.at(position) != QLatin1String("0")) {
            try {
                deleteGroup(DownSizeGroups[static_cast<size_t>(position - 2)]);
            } catch (...) {
                // a group that fails ends alone; the next follows
            }
        }
    }
    QThread::msleep(60);
    try {
        applyFollowUpRules();
    } catch (...) {
    }
    TSysKit::RunProgram(TSysKit::ExePath(), {}, {}, TSysKit::SW_SHOWNORMAL);
}

} // namespace vantrel
