#include "platform_files.h"

#include <QFile>

#include <cstring>
#include <dirent.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace vantrel::platform {
namespace {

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

bool IsFileOpenedByAnyProcess(const QString& file) {
    struct stat target {};
    if (::stat(QFile::encodeName(file).constData(), &target) != 0) {
        return false;
    }
    DIR* proc = ::opendir("/proc");
    if (!proc) {
        return false;
    }
    bool found = false;
    while (const dirent* entry = ::readdir(proc)) {
        if (isNumber(entry->d_name) && processUsesFile(std::string("/proc/") + entry->d_name, target)) {
            found = true;
            break;
        }
    }
    ::closedir(proc);
    return found;
}

QString ErrorText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace vantrel::platform
