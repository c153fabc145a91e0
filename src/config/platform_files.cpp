#include "platform_files.h"

#include "unique_fd.h"

#include <QFile>
#include <QFileInfo>

#include <cstdlib>
#include <cstring>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace vantrel::platform {
namespace {

// Gives 0, or the errno of the failed write.
int writeAll(int fd, const QByteArray& bytes) {
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t written = ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (written < 0 && errno != EINTR) {
            return errno;
        }
        done += written > 0 ? written : 0;
    }
    return 0;
}

constexpr long Iso9660Magic = 0x9660;
constexpr long UdfMagic = 0x15013346;

bool isNumber(const char* name) {
    if (!*name) {
        return false;
    }
    for (; *name; ++name) {
        if (*name < '0' || *name > '9') {
            return false;
        }
    }
    return true;
}

bool sameFile(const std::string& path, const struct stat& target) {
    struct stat other {};
    return ::stat(path.c_str(), &other) == 0 && other.st_dev == target.st_dev &&
           other.st_ino == target.st_ino;
}

bool processUsesFile(const std::string& procDir, const struct stat& target) {
    if (sameFile(procDir + "/exe", target)) {
        return true;
    }
    const std::string fdDir = procDir + "/fd";
    DIR* fds = ::opendir(fdDir.c_str());
    if (!fds) {
        return false;
    }
    bool found = false;
    while (const dirent* entry = ::readdir(fds)) {
        if (isNumber(entry->d_name) && sameFile(fdDir + '/' + entry->d_name, target)) {
            found = true;
            break;
        }
    }
    ::closedir(fds);
    return found;
}

} // namespace

bool IsOnReadOnlyMedium(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    struct statfs fs {};
    if (::statfs(name.constData(), &fs) == 0 && (fs.f_type == Iso9660Magic || fs.f_type == UdfMagic)) {
        return true;
    }
    struct statvfs vfs {};
    return ::statvfs(name.constData(), &vfs) == 0 && (vfs.f_flag & ST_RDONLY) != 0;
}

unsigned ProcessUsingFile(const QString& file) {
    struct stat target {};
    if (::stat(QFile::encodeName(file).constData(), &target) != 0) {
        return 0;
    }
    DIR* proc = ::opendir("/proc");
    if (!proc) {
        return 0;
    }
    unsigned found = 0;
    while (const dirent* entry = ::readdir(proc)) {
        if (isNumber(entry->d_name) && processUsesFile(std::string("/proc/") + entry->d_name, target)) {
            found = static_cast<unsigned>(std::strtoul(entry->d_name, nullptr, 10));
            break;
        }
    }
    ::closedir(proc);
    return found;
}

bool IsFileOpenedByAnyProcess(const QString& file) {
    return ProcessUsingFile(file) != 0;
}

int CreateFileExclusively(const QString& file, const QByteArray& bytes, unsigned mode) {
    const QByteArray path = QFile::encodeName(file);
    UniqueFd fd(::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
    if (!fd.valid()) {
        return errno;
    }
    const int error = writeAll(fd.get(), bytes);
    if (error != 0 || ::fchmod(fd.get(), mode) != 0) {
        const int failed = error != 0 ? error : errno;
        ::unlink(path.constData());
        return failed;
    }
    return 0;
}

QString ErrorText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

int ReplaceFileAtomically(const QString& file, const std::function<int(int fd)>& write, Durability durability) {
    const QByteArray target = QFile::encodeName(file);
    struct stat status {};
    if (::stat(target.constData(), &status) != 0) {
        return errno;
    }
    const QFileInfo info(file);
    QByteArray name = QFile::encodeName(info.absolutePath() + QStringLiteral("/.") + info.fileName()) + ".XXXXXX";
    UniqueFd fd(::mkostemp(name.data(), O_CLOEXEC));
    if (!fd.valid()) {
        return errno;
    }
    int error = 0;
    if (::fchmod(fd.get(), status.st_mode & 07777) != 0) {
        error = errno;
    }
    if (!error) {
        error = write(fd.get());
    }
    // The data first, so that a crash never finds the new name over contents not yet written.
    if (!error && durability == Durability::OnDisk && ::fsync(fd.get()) != 0) {
        error = errno;
    }
    fd.reset();
    if (!error && ::rename(name.constData(), target.constData()) != 0) {
        error = errno;
    }
    if (error) {
        ::unlink(name.constData());
        return error;
    }
    if (durability == Durability::Cached) {
        return 0;
    }
    // The rename itself reaches the disk with its folder.
    UniqueFd folder(::open(QFile::encodeName(info.absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.valid()) {
        ::fsync(folder.get());
    }
    return 0;
}

} // namespace vantrel::platform
