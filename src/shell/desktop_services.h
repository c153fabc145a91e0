#pragma once

#include <QString>

// What the desktop opens for us: folders in the file manager, files in their editors, mail and
// web addresses in the user's programs (xdg-open through Qt).
namespace TSysKit {

// Opens the folder in a file manager window when the trimmed path names an existing folder.
void OpenFolderInExplorer(const QString& folder);

} // namespace TSysKit
