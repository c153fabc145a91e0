/*
 * File helpers built on std::filesystem, POSIX calls and Qt. Most report failure as a bool, or
 * drop it through an error_code. ReadFileText and WriteFileText throw vantrel::Exception with the
 * absolute path and the system error text. Copies descend recursively through copyEntry.
 * ShellDelete retries a failed delete after giving each folder owner permissions.
 */
#include "file_ops.h"

#include "directories.h"
#include "errors.h"
#include "platform_files.h"
#include "unique_fd.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace TSysKit {
namespace {

// Converts with Qt's file-name encoding, so the path reaches the system in local 8-bit bytes.
fs::path toPath(const QString& path) {
    return fs::path(QFile::encodeName(path).toStdString());
}

QString fullPath(const QString& file) {
    return QFileInfo(file).absoluteFilePath();
}

QString errorText(int error) {
    return QString::fromLocal8Bit(vantrel::platform::ErrorText(error));
}

// Errors are swallowed at each step, so a failure leaves a partial copy. Links are copied as links
// and never followed.
void copyEntry(const fs::path& source, const fs::path& target) {
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(source, ec);
    if (ec) {
        return;
    }
    if (fs::is_symlink(status)) {
        fs::remove(target, ec);
        fs::copy_symlink(source, target, ec);
    } else if (fs::is_directory(status)) {
        // A target that exists but is not a real directory, such as a file or a link, is removed
        // first.
        if (!fs::is_directory(fs::symlink_status(target, ec))) {
            fs::remove(target, ec);
            fs::create_directories(target, ec);
        }
        // If the folder cannot be listed, ec is set and the loop runs zero times.
        for (const fs::directory_entry& entry : fs::directory_iterator(source, ec)) {
            copyEntry(entry.path(), target / entry.path().filename());
        }
    } else if (fs::is_regular_file(status)) {
        // Unlink first: the old file may be read-only or a program that is running.
        fs::remove(target, ec);
        fs::copy_file(source, target, ec);
    }
}

void makeFoldersWritable(const fs::path& root) {
    std::error_code ec;
    if (!fs::is_directory(fs::symlink_status(root, ec))) {
        return;
    }
    // Adds owner read, write and search to this folder and, through the recursion, to every real
    // folder beneath it; links are not followed.
    fs::permissions(root, fs::perms::owner_all, fs::perm_options::add, ec);
    for (const fs::directory_entry& entry : fs::directory_iterator(root, ec)) {
        makeFoldersWritable(entry.path());
    }
}

// Retries after EINTR and continues after short writes; a write of 0 counts as failure.
bool writeAll(int fd, const QByteArray& bytes) {
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, static_cast<size_t>(left));
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        data += written;
        left -= written;
    }
    return true;
}

// A whole server tree is thousands of entries: no conversion to Qt's strings on the way.
bool setTreeReadOnly(const fs::path& folder, bool readOnly) {
    // The folder is changed before its entries, and the walk stops at the first failure, leaving
    // earlier entries changed.
    if (!vantrel::platform::SetReadOnly(folder.string(), readOnly)) {
        return false;
    }
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec)) {
        // A link to a folder is handled as one entry and never descended into.
        const bool isFolder = entry.is_directory(ec) && !entry.is_symlink(ec);
        if (!(isFolder ? setTreeReadOnly(entry.path(), readOnly)
                       : vantrel::platform::SetReadOnly(entry.path().string(), readOnly))) {
            return false;
        }
    }
    return true;
}

} // namespace

void ShellCopy(const QString& source, const QString& destinationFolder) {
    const fs::path from = toPath(source);
    std::error_code ec;
    // symlink_status counts a dangling link as existing, so it is still copied as a link.
    if (source.isEmpty() || !fs::exists(fs::symlink_status(from, ec))) {
        return;
    }
    const fs::path into = toPath(destinationFolder);
    fs::create_directories(into, ec);
    // The copy lands inside the destination folder under the source's last path component.
    copyEntry(from, into / from.lexically_normal().filename());
}

bool CopyFileTo(const QString& source, const QString& destination) {
    std::error_code ec;
    if (!fs::is_regular_file(toPath(source), ec)) {
        return false;
    }
    // Unlink first: the old file may be read-only or a program that is running.
    fs::remove(toPath(destination), ec);
    // An existing destination is gone even when the copy then fails.
    return fs::copy_file(toPath(source), toPath(destination), ec) && !ec;
}

void ShellDelete(const QString& path) {
    if (path.isEmpty()) {
        return;
    }
    const fs::path target = toPath(path);
    std::error_code ec;
    // A path that does not exist is no error for remove_all.
    fs::remove_all(target, ec);
    if (ec) {
        // Read-only folders keep their entries; the delete is meant to be final.
        makeFoldersWritable(target);
        fs::remove_all(target, ec);
    }
}

bool FileExists(const QString& path) {
    return QFileInfo(path).isFile();
}

bool DirectoryExists(const QString& path) {
    return QFileInfo(path).isDir();
}

// True also when nothing was there. A directory at the path is not a file, so it is left alone and
// the result is true.
bool DeleteFileIfExists(const QString& file) {
    if (FileExists(file)) {
        ShellDelete(file);
    }
    return !FileExists(file);
}

void DeletePath(const QString& path) {
    ShellDelete(path.trimmed());
}

bool SetReadOnlyAttribute(const QString& path, bool readOnly) {
    return vantrel::platform::SetReadOnly(NativePath(path), readOnly);
}

bool SetTreeReadOnly(const QString& folder, bool readOnly) {
    return setTreeReadOnly(toPath(folder), readOnly);
}

bool IsCdRomDrive(const QString& path) {
    // An empty path checks the medium holding the application directory.
    return vantrel::platform::IsOnReadOnlyMedium(NativePath(path.isEmpty() ? AppDir() : path));
}

bool IsFileUnwritable(const QString& file) {
    return vantrel::platform::IsFileUnwritable(NativePath(file));
}

bool IsFileInUse(const QString& file) {
    // A file that exists counts as in use when it cannot be written or any process has it open.
    return FileExists(file) && (IsFileUnwritable(file) || vantrel::platform::IsFileOpenedByAnyProcess(NativePath(file)));
}

QByteArray ReadFileText(const QString& file) {
    try {
        return QByteArray::fromStdString(vantrel::platform::ReadWholeFile(NativePath(file)));
    } catch (const vantrel::platform::FileReadError& error) {
        // The message of the read error is passed on as the user-facing text.
        throw vantrel::Exception(QString::fromLocal8Bit(error.what()));
    }
}

void WriteFileText(const QString& file, const QByteArray& bytes) {
    // O_TRUNC empties the file before writing, so a failed write leaves it truncated or partly
    // written. Mode 0666 is reduced by the umask.
    vantrel::UniqueFd fd(
        ::open(QFile::encodeName(file).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (!fd.valid()) {
        throw vantrel::Exception(QStringLiteral("Cannot create file \"%1\". %2")
                                     .arg(fullPath(file), errorText(errno)));
    }
    // release hands the descriptor over, so UniqueFd does not close it a second time. A close
    // error counts as failure, since write errors may only show when the file is closed.
    if (!writeAll(fd.get(), bytes) || ::close(fd.release()) != 0) {
        throw vantrel::Exception(QStringLiteral("Cannot write file \"%1\". %2")
                                     .arg(fullPath(file), errorText(errno)));
    }
}

bool ReplaceFileContents(const QString& file, const QByteArray& bytes) {
    // QSaveFile writes a temporary file and renames it in commit, so on failure the old file stays
    // as it was.
    QSaveFile out(file);
    return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size() && out.commit();
}

} // namespace TSysKit
