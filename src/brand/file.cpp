/*
 * Wraps a POSIX file descriptor, held in fd_, and turns every failed system call into an
 * EFileError that carries errno. The constructor maps the creation and access enums to open flags;
 * Size, Read and ReadExact then work on the open descriptor.
 */
#include "file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>

namespace vantrel {

std::string EFileError::MessageFor(std::uint32_t code) {
    char buffer[1024] = {};
    // The GNU form of strerror_r returns the text, which may point to a static string rather than
    // to buffer, so the return value is used.
    const char* text = ::strerror_r(static_cast<int>(code), buffer, sizeof buffer);
    std::string message = text ? text : "";
    // An unknown code such as 9999 yields "Unknown error 9999"; it is cleared, so the message
    // becomes "File I/O error 9999".
    if (message.starts_with("Unknown error")) {
        message.clear();
    }
    while (!message.empty() && (static_cast<unsigned char>(message.back()) < '!' || message.back() == '.')) {
        message.pop_back();
    }
    return message.empty() ? "File I/O error " + std::to_string(code) : message;
}

EFileError::EFileError(std::uint32_t code) : std::runtime_error(MessageFor(code)), ErrorCode(code) {}

TFile::TFile(const std::string& path, Creation creation, Access access, Sharing) {
    // O_CLOEXEC keeps the descriptor out of child processes started later.
    int flags = O_CLOEXEC;
    switch (access) {
    case Access::Read: flags |= O_RDONLY; break;
    case Access::Write: flags |= O_WRONLY; break;
    case Access::ReadWrite: flags |= O_RDWR; break;
    }
    switch (creation) {
    case Creation::CreateAlways: flags |= O_CREAT | O_TRUNC; break;
    case Creation::CreateNew: flags |= O_CREAT | O_EXCL; break;
    case Creation::OpenExisting: break;
    case Creation::OpenAlways: flags |= O_CREAT; break;
    case Creation::TruncateExisting: flags |= O_TRUNC; break;
    }
    // Mode 0666 applies only when the file is created and is reduced by the umask; the sharing
    // argument is not used.
    fd_.reset(::open(path.c_str(), flags, 0666));
    if (!fd_.valid()) {
        throw EFileError(static_cast<std::uint32_t>(errno));
    }
}

std::int64_t TFile::Size() const {
    struct stat status {};
    if (::fstat(fd_.get(), &status) != 0) {
        throw EFileError(static_cast<std::uint32_t>(errno));
    }
    return status.st_size;
}

std::int32_t TFile::Size32() const {
    const std::int64_t size = Size();
    // Example: a 3 GiB file gives 2,147,483,647, while a file of exactly 2,147,483,647 bytes
    // passes through unchanged.
    return size < (std::int64_t(1) << 31) ? static_cast<std::int32_t>(size) : 2147483647;
}

std::int64_t TFile::Read(void* buffer, std::int64_t count) {
    auto* out = static_cast<char*>(buffer);
    std::int64_t done = 0;
    // Loops because read may return fewer bytes than asked. An interrupted call is retried and 0
    // means end of file, so the result falls below count only there.
    while (done < count) {
        const ssize_t got = ::read(fd_.get(), out + done, static_cast<size_t>(count - done));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            throw EFileError(static_cast<std::uint32_t>(errno));
        }
        if (got == 0) {
            break;
        }
        done += got;
    }
    return done;
}

void TFile::ReadExact(void* buffer, std::int64_t count) {
    if (Read(buffer, count) < count) {
        throw EFileError(EndOfFileError);
    }
}

} // namespace vantrel
