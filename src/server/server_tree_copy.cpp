/*
 * Fills workDir/bin from the server tree: each top-level entry, hidden ones included, is copied
 * there through the shell helper, except the qt folder, which is skipped, and the lib folder,
 * which becomes a symbolic link to the source's lib.
 */
#include "server_tree_copy.h"

#include "../config/file_ops.h"

#include <QDir>
#include <QFile>

namespace vantrel {
namespace {
// The folders that bundle-runtime fills.
const QString LibraryFolder = QStringLiteral("lib");
const QString QtFolder = QStringLiteral("qt");
} // namespace

void CopyServerTree(const QString& bin, const QString& workDir) {
    const QString target = workDir + QStringLiteral("/bin");
    QDir().mkpath(target);
    const auto entries = QDir(bin).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QFileInfo& entry : entries) {
        if (entry.fileName() == QtFolder) {
            continue;
        }
        if (entry.fileName() == LibraryFolder && entry.isDir()) {
            // Cleared first because QFile::link fails when the link's name is already taken, for
            // example by a lib left there by an earlier copy into the same work directory.
            TSysKit::ShellDelete(target + QLatin1Char('/') + LibraryFolder);
            QFile::link(entry.absoluteFilePath(), target + QLatin1Char('/') + LibraryFolder);
            continue;
        }
        TSysKit::ShellCopy(entry.absoluteFilePath(), target);
    }
}

} // namespace vantrel
