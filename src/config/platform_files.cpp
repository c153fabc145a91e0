/*
 * Implements the Linux file helpers with plain system calls on descriptors held in UniqueFd. The
 * in-use test first asks for a write lease through noOneElseHoldsOpen and only when that fails
 * walks /proc, comparing device and inode of each process's executable and open descriptors with
 * the target's. Writes either replace a file through a hidden temporary renamed over it, or create
 * a new one exclusively.
 */
#include "platform_files.h"

#include "unique_fd.h"

#include <cstdlib>
#include <cstring>
#include <cerrno>
#include <dirent.h>
#include <filesystem>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace vantrel::platform {
namespace {

// Gives 0, or the errno of the failed write.
int writeAll(int fd, const std::string& bytes) {
    // Loops because write may take fewer bytes than asked; EINTR retries the same remaining bytes.
    for (size_t done = 0; done < bytes.size();) {
        const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno != EINTR) {
            return errno;
        }
        done += written > 0 ? static_cast<size_t>(written) : 0;
    }
    return 0;
}

// The f_type values statfs reports for ISO 9660 and UDF file systems.
constexpr long Iso9660Magic = 0x9660;
constexpr long UdfMagic = 0x15013346;

// Only non-empty all-digit names: /proc names process folders by id, and fd entries by descriptor
// number.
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

// stat follows links, so the /proc exe and fd links match on the file they point to.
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
        // An entry that cannot be stat'ed, for instance another user's, simply does not match.
        if (isNumber(entry->d_name) && sameFile(fdDir + '/' + entry->d_name, target)) {
            found = true;
            break;
        }
    }
    ::closedir(fds);
    return found;
}

// Whether the system knows of no open file but ours, asked in one call instead of a look at every
// process: a write lease is granted only then, and it counts mappings and running programs as
// well as descriptors, of every process, also those /proc hides. False when it cannot tell (a file
// of another owner, a file system without leases, a lease someone else holds).
bool noOneElseHoldsOpen(const std::string& file) {
    // O_NONBLOCK keeps the open from waiting when another process holds a lease on the file.
    const UniqueFd fd(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!fd.valid() || ::fcntl(fd.get(), F_SETLEASE, F_WRLCK) != 0) {
        return false;
    }
    ::fcntl(fd.get(), F_SETLEASE, F_UNLCK);
    return true;
}

} // namespace

bool IsOnReadOnlyMedium(const std::string& path) {
    struct statfs fs {};
    // Either test suffices: a disc file system counts even when mounted writable, and any
    // read-only mount counts.
    if (::statfs(path.c_str(), &fs) == 0 && (fs.f_type == Iso9660Magic || fs.f_type == UdfMagic)) {
        return true;
    }
    struct statvfs vfs {};
    return ::statvfs(path.c_str(), &vfs) == 0 && (vfs.f_flag & ST_RDONLY) != 0;
}

unsigned ProcessUsingFile(const std::string& file) {
    struct stat target {};
    // A missing file gives 0; a regular file with a granted lease gives 0 without the walk, while
    // folders and other kinds always take the walk.
    if (::stat(file.c_str(), &target) != 0 || (S_ISREG(target.st_mode) && noOneElseHoldsOpen(file))) {
        return 0;
    }
    DIR* proc = ::opendir("/proc");
    if (!proc) {
        return 0;
    }
    unsigned found = 0;
    while (const dirent* entry = ::readdir(proc)) {
        if (isNumber(entry->d_name) && processUsesFile(std::string("/proc/") + entry->d_name, target)) {
            // The first match in readdir order, which need not be the lowest id.
            found = static_cast<unsigned>(std::strtoul(entry->d_name, nullptr, 10));
            break;
        }
    }
    ::closedir(proc);
    return found;
}

bool IsFileOpenedByAnyProcess(const std::string& file) {
    return ProcessUsingFile(file) != 0;
}

bool IsFileUnwritable(const std::string& file) {
    struct stat info {};
    // Missing files and non-regular files such as folders give false.
    if (::stat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return false;
    }
    // 0222 covers owner, group and others; all three must be clear.
    if ((info.st_mode & 0222) == 0) {
        return true; // read-only, even for a user whom permissions do not stop
    }
    // Any open failure counts, including missing permission or a read-only mount.
    const UniqueFd fd(::open(file.c_str(), O_RDWR | O_CLOEXEC));
    return !fd.valid();
}

bool SetReadOnly(const std::string& path, bool readOnly) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
        return false;
    }
    if (S_ISLNK(info.st_mode)) {
        return true; // links carry no mode of their own; their targets may lie elsewhere
    }
    // Clearing drops all three write bits; setting adds only the owner's, so 0444 becomes 0644 and
    // 0555 becomes 0755.
    const mode_t mode =
        readOnly ? (info.st_mode & ~mode_t(S_IWUSR | S_IWGRP | S_IWOTH)) : (info.st_mode | S_IWUSR);
    // chmod is skipped when nothing changes; the 07777 mask drops the file-type bits st_mode
    // carries.
    return mode == info.st_mode || ::chmod(path.c_str(), mode & 07777) == 0;
}

int CreateFileExclusively(const std::string& file, const std::string& bytes, unsigned mode) {
    const char* path = file.c_str();
    // O_EXCL with O_NOFOLLOW fails when any file or link already has the name.
    UniqueFd fd(::open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
    if (!fd.valid()) {
        return errno;
    }
    const int error = writeAll(fd.get(), bytes);
    // fchmod sets the mode again because open applies the umask: 0666 under umask 022 would
    // otherwise end as 0644.
    if (error != 0 || ::fchmod(fd.get(), mode) != 0) {
        const int failed = error != 0 ? error : errno;
        ::unlink(path);
        return failed;
    }
    return 0;
}

std::string ErrorText(int error) {
    return std::strerror(error);
}

FileReadError::FileReadError(const std::string& file, int error)
    : std::runtime_error("Cannot open file \"" + std::filesystem::absolute(file).lexically_normal().string() +
                         "\". " + ErrorText(error)) {}

std::string ReadWholeFile(const std::string& file) {
    const UniqueFd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat info {};
    if (!fd.valid() || ::fstat(fd.get(), &info) != 0) {
        throw FileReadError(file, errno);
    }
    if (S_ISDIR(info.st_mode)) {
        throw FileReadError(file, EISDIR);
    }
    std::string bytes;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            throw FileReadError(file, errno);
        }
        if (got == 0) {
            return bytes;
        }
        bytes.append(buffer, static_cast<size_t>(got));
    }
}

int ReplaceFileAtomically(const std::string& file, const std::function<int(int fd)>& write, Durability durability) {
    struct stat status {};
    // The target must already exist, since its mode is copied; a missing one gives ENOENT.
    if (::stat(file.c_str(), &status) != 0) {
        return errno;
    }
    const std::filesystem::path absolute = std::filesystem::absolute(file);
    const std::string folder = absolute.parent_path().string();
    // The temporary lies in the same folder, hidden by a leading dot, so rename stays on one file
    // system; "/etc/app.ini" becomes "/etc/.app.ini.XXXXXX" before mkostemp fills in the suffix.
    std::string name = folder + "/." + absolute.filename().string() + ".XXXXXX";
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
    if (!error && ::rename(name.c_str(), file.c_str()) != 0) {
        error = errno;
    }
    // On any failure the temporary is removed and the target keeps its old bytes.
    if (error) {
        ::unlink(name.c_str());
        return error;
    }
    if (durability == Durability::Cached) {
        return 0;
    }
    // The rename itself reaches the disk with its folder.
    const UniqueFd directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // A folder that cannot be opened or flushed still gives 0, since the rename has already
    // happened.
    if (directory.valid()) {
        ::fsync(directory.get());
    }
    return 0;
}

} // namespace vantrel::platform
