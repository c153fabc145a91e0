/*
 * Decides whether a folder of the medium must be copied again. It compares a SHA-256 fingerprint
 * of the folder's tree with the one recorded beside the last copy, in a file named after the copy
 * plus ".fingerprint". CopyFromMedium computes the fingerprint first and skips the copy when the
 * copy folder exists and its record matches. The new record is written only after the copy.
 */
#include "medium_copy.h"

#include "../config/file_ops.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <algorithm>

namespace vantrel {

QByteArray FolderFingerprint(const QString& folder) {
    QStringList lines;
    QDirIterator entries(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                         QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        const QFileInfo entry(entries.next());
        lines.append(QStringLiteral("%1\t%2\t%3")
                         .arg(QDir(folder).relativeFilePath(entry.filePath()))
                         .arg(entry.isDir() ? -1 : entry.size())
                         .arg(entry.lastModified().toMSecsSinceEpoch()));
    }
    // Sorting makes the hash independent of the order in which the iterator lists entries.
    std::sort(lines.begin(), lines.end());
    return QCryptographicHash::hash(lines.join(QLatin1Char('\n')).toUtf8(), QCryptographicHash::Sha256).toHex();
}

void CopyFromMedium(const QString& source, const QString& workDir, MediumCopy how) {
    // The copy keeps the source's last name: source "/media/cd/site" with work directory "work"
    // gives "work/site".
    const QString copy = workDir + QLatin1Char('/') + QFileInfo(source).fileName();
    const QString record = copy + QStringLiteral(".fingerprint");
    const QByteArray fingerprint = FolderFingerprint(source);
    if (QFileInfo(copy).isDir() && TSysKit::FileExists(record)) {
        try {
            if (TSysKit::ReadFileText(record) == fingerprint) {
                return;
            }
        } catch (...) {
            // An unreadable record is no record: the medium is copied.
        }
    }
    // Merge leaves the old copy in place, so files that only the copy has survive ShellCopy.
    if (how == MediumCopy::Replace) {
        TSysKit::ShellDelete(copy);
    }
    TSysKit::ShellCopy(source, workDir);
    TSysKit::SetTreeReadOnly(copy, false);
    try {
        TSysKit::WriteFileText(record, fingerprint);
    } catch (...) {
        // Without a record the next start copies again, as before.
    }
}

} // namespace vantrel
