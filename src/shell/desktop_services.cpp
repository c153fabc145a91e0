/*
 * Opens a folder in the desktop's file manager through Qt, and ignores any path that is not an
 * existing folder once trimmed.
 */
#include "desktop_services.h"

#include "../config/file_ops.h"

#include <QDesktopServices>
#include <QUrl>

namespace TSysKit {

void OpenFolderInExplorer(const QString& folder) {
    const QString path = folder.trimmed();
    if (DirectoryExists(path)) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    }
}

} // namespace TSysKit
