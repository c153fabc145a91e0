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

fs::path toPath(const QString& path) {
    return fs::path(QFile::encodeName(path).toStdString());
}

QString fullPath(const QString& file) {
    return QFileInfo(file).absoluteFilePath();
}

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
        if (!fs::is_directory(fs::symlink_status(target, ec))) {
            fs::remove(target, ec);
            fs::create_directories(target, ec);
        }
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
    fs::permissions(root, fs::perms::owner_all, fs::perm_options::add, ec);
    for (const fs::directory_entry& entry : fs::directory_iterator(root, ec)) {
        makeFoldersWritable(entry.path());
    }
}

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

} // namespace

void ShellCopy(const QString& source, const QString& destinationFolder) {
    const fs::path from = toPath(source);
    std::error_code ec;
    if (source.isEmpty() || !fs::exists(fs::symlink_status(from, ec))) {
        return;
    }
    const fs::path into = toPath(destinationFolder);
    fs::create_directories(into, ec);
    copyEntry(from, into / from.lexically_normal().filename());
}

bool CopyFileTo(const QString& source, const QString& destination) {
    std::error_code ec;
    if (!fs::is_regular_file(toPath(source), ec)) {
        return false;
    }
    // Unlink first: the old file may be read-only or a program that is running.
    fs::remove(toPath(destination), ec);
    return fs::copy_file(toPath(source), toPath(destination), ec) && !ec;
}

void ShellDelete(const QString& path) {
    if (path.isEmpty()) {
        return;
    }
    const fs::path target = toPath(path);
    std::error_code ec;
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
    const QByteArray name = QFile::encodeName(path);
    struct stat info {};
    if (::lstat(name.constData(), &info) != 0) {
        return false;
    }
    if (S_ISLNK(info.st_mode)) {
        return true; // links carry no mode of their own; their targets may lie elsewhere
    }
    const mode_t mode =
        readOnly ? (info.st_mode & ~mode_t(S_IWUSR | S_IWGRP | S_IWOTH)) : (info.st_mode | S_IWUSR);
    return ::chmod(name.constData(), mode & 07777) == 0;
}

bool SetTreeReadOnly(const QString& folder, bool readOnly) {
    if (!SetReadOnlyAttribute(folder, readOnly)) {
        return false;
    }
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(toPath(folder), ec)) {
        const QString child = QFile::decodeName(QByteArray::fromStdString(entry.path().string()));
        const bool isFolder = entry.is_directory(ec) && !entry.is_symlink(ec);
        if (!(isFolder ? SetTreeReadOnly(child, readOnly) : SetReadOnlyAttribute(child, readOnly))) {
            return false;
        }
    }
    return true;
}

bool IsCdRomDrive(const QString& path) {
    return vantrel::platform::IsOnReadOnlyMedium(path.isEmpty() ? AppDir() : path);
}

bool IsFileUnwritable(const QString& file) {
    if (!FileExists(file)) {
        return false;
    }
    struct stat info {};
    if (::stat(QFile::encodeName(file).constData(), &info) != 0 || (info.st_mode & 0222) == 0) {
        return true; // read-only, even for a user whom permissions do not stop
    }
    const vantrel::UniqueFd fd(::open(QFile::encodeName(file).constData(), O_RDWR | O_CLOEXEC));
    return !fd.valid();
}

bool IsFileInUse(const QString& file) {
    return FileExists(file) && (IsFileUnwritable(file) || vantrel::platform::IsFileOpenedByAnyProcess(file));
}

QByteArray ReadFileText(const QString& file) {
    auto fail = [&file](int error) {
        return vantrel::Exception(QStringLiteral("Cannot open file \"%1\". %2")
                                      .arg(fullPath(file), vantrel::platform::ErrorText(error)));
    };
    vantrel::UniqueFd fd(::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC));
    struct stat info {};
    if (!fd.valid() || ::fstat(fd.get(), &info) != 0) {
        throw fail(errno);
    }
    if (S_ISDIR(info.st_mode)) {
        throw fail(EISDIR);
    }
    QByteArray bytes;
    bytes.reserve(static_cast<qsizetype>(info.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            throw fail(errno);
        }
        if (got == 0) {
            return bytes;
        }
        bytes.append(buffer, got);
    }
}

void WriteFileText(const QString& file, const QByteArray& bytes) {
    vantrel::UniqueFd fd(
        ::open(QFile::encodeName(file).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (!fd.valid()) {
        throw vantrel::Exception(QStringLiteral("Cannot create file \"%1\". %2")
                                     .arg(fullPath(file), vantrel::platform::ErrorText(errno)));
    }
    if (!writeAll(fd.get(), bytes) || ::close(fd.release()) != 0) {
        throw vantrel::Exception(QStringLiteral("Cannot write file \"%1\". %2")
                                     .arg(fullPath(file), vantrel::platform::ErrorText(errno)));
    }
}

bool ReplaceFileContents(const QString& file, const QByteArray& bytes) {
    QSaveFile out(file);
    return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size() && out.commit();
}

} // namespace TSysKit
