#pragma once

#include <QString>

#include <functional>

class QMenu;

namespace vantrel {

// bin/Favorites.ini beside the program: [DIRS] folders that open in the file manager, [URLS]
// addresses that open in the window. Values are read afresh at every click.
QString FavoritesFilePath(); // the file's full path when it exists, else empty

// "{APPDIR}" (any letter case) becomes the application directory; a relative folder counts from it.
QString ExpandFolderFavorite(const QString& value);
// "{LOCALHOST:PORT}" (any letter case) becomes the host and port of the site.
QString ExpandAddressFavorite(const QString& value, const QString& hostAndPort);

// Appends a separator, the folder items, a separator and the address items to the menu; nothing
// when the file does not exist. The handlers get the clicked item's caption.
using FavoriteClick = std::function<void(const QString& caption)>;
void AppendFavorites(QMenu* menu, const QString& file, const FavoriteClick& onFolder,
                     const FavoriteClick& onAddress);

} // namespace vantrel
