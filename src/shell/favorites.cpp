/*
 * Locates the favorites INI file beside the program, expands the placeholders in its folder and
 * address values, and fills a menu with the keys of its [DIRS] and [URLS] sections. Each menu item
 * carries only its key as caption, and the handler bound to its section receives that key when the
 * item is triggered.
 */
#include "favorites.h"

#include "../config/directories.h"
#include "../config/file_ops.h"
#include "../config/ini_file.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>

namespace vantrel {

QString FavoritesFilePath() {
    const QString file = TSysKit::AppPath() + QStringLiteral("bin/Favorites.ini");
    // canonicalFilePath resolves links and dots; an absent file yields an empty path, which
    // AppendFavorites treats as no favorites.
    return TSysKit::FileExists(file) ? QFileInfo(file).canonicalFilePath() : QString();
}

QString ExpandFolderFavorite(const QString& value) {
    QString folder = value.trimmed();
    folder.replace(QStringLiteral("{APPDIR}"), TSysKit::AppDir(), Qt::CaseInsensitive);
    // Backslashes become forward slashes, so an entry such as data\logs turns into data/logs
    // before ExpandFromAppDir resolves it.
    folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return TSysKit::ExpandFromAppDir(folder);
}

QString ExpandAddressFavorite(const QString& value, const QString& hostAndPort) {
    QString address = value.trimmed();
    address.replace(QStringLiteral("{LOCALHOST:PORT}"), hostAndPort, Qt::CaseInsensitive);
    return address;
}

void AppendFavorites(QMenu* menu, const QString& file, const FavoriteClick& onFolder,
                     const FavoriteClick& onAddress) {
    if (file.isEmpty()) {
        return;
    }
    auto appendSection = [menu, &file](const char* section, const FavoriteClick& onClick) {
        menu->addSeparator();
        TSysKit::TStringArray keys;
        TSysKit::IniSectionKeys(file, QLatin1String(section), keys);
        for (const QString& key : keys) {
            // A key of "-" stands for a separator line, not a menu item.
            if (key == QLatin1String("-")) {
                menu->addSeparator();
                continue;
            }
            QAction* item = menu->addAction(key);
            item->setObjectName(QStringLiteral("favorite"));
            QObject::connect(item, &QAction::triggered, menu, [onClick, key] { onClick(key); });
        }
    };
    appendSection("DIRS", onFolder);
    appendSection("URLS", onAddress);
}

} // namespace vantrel
