#pragma once

#include <QByteArray>
#include <QString>

namespace vantrel {

// How a folder of a read-only medium reaches the work directory. It is copied at the first start
// and again only when the medium's folder changed (a newer product on the medium: its fingerprint,
// recorded beside the copy, differs); otherwise the copy, with everything the user wrote into it
// in earlier runs, stays as it is.
enum class MediumCopy {
    Merge,   // copied over the old copy: files only the copy has stay (the site's uploads)
    Replace, // the old copy goes first (database files, which only work as one set)
};
void CopyFromMedium(const QString& source, const QString& workDir, MediumCopy how);

// Names, sizes and modification times of everything in the folder, hashed.
QByteArray FolderFingerprint(const QString& folder);

} // namespace vantrel
