#pragma once

#include "../config/unique_fd.h"

#include <cstdint>
#include <stdexcept>
#include <string>

namespace vantrel {

// An error of a file operation, with the system's error code (errno).
class EFileError : public std::runtime_error {
public:
    explicit EFileError(std::uint32_t code);
    std::uint32_t ErrorCode;
    // The system's text for the code, without trailing blanks, control characters and full stops;
    // "File I/O error %d" when the system has none.
    static std::string MessageFor(std::uint32_t code);
};

// A file opened for reading or writing; closes what it opened.
class TFile {
public:
    enum class Creation { CreateAlways, CreateNew, OpenExisting, OpenAlways, TruncateExisting };
    enum class Access { Read, Write, ReadWrite };
    // POSIX files have no share modes; the choice is kept for the callers' sake and not enforced.
    enum class Sharing { None, Read, Write, ReadWrite };

    TFile(const std::string& path, Creation creation, Access access, Sharing sharing);

    std::int64_t Size() const;
    // Size, or 2,147,483,647 when that is 2^31 or more.
    std::int32_t Size32() const;
    // Up to count bytes; the number read.
    std::int64_t Read(void* buffer, std::int64_t count);
    // Exactly count bytes, or EFileError (end of file).
    void ReadExact(void* buffer, std::int64_t count);

    // The code for a file that ended before the bytes asked for (no errno says "end of file").
    static constexpr std::uint32_t EndOfFileError = 61; // ENODATA

private:
    UniqueFd fd_;
};

} // namespace vantrel
