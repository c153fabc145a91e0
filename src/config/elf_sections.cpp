/*
 * Finds and replaces named sections in little-endian ELF files of both classes. The header checks
 * are shared by open files and in-memory copies through a Reader callback, so both read paths
 * behave the same. A replacement first asks planReplacement where the new contents go and how much
 * of the old file is kept. It then checks that the section's own header survives, builds the new
 * bytes (as a string, or by copying between two descriptors), and finally overwrites that header
 * with the new offset and size. Only the section header changes, so sections that the loader maps
 * (SHF_ALLOC) are refused.
 */
#include "elf_sections.h"

#include "unique_fd.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>

#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace vantrel::platform {
namespace {

// pread may return fewer bytes than asked, so the loop continues; end of file (0) and errors both
// give false.
bool readAt(int fd, void* buffer, size_t size, off_t offset) {
    auto* out = static_cast<char*>(buffer);
    while (size > 0) {
        const ssize_t got = ::pread(fd, out, size, offset);
        if (got <= 0) {
            return false;
        }
        out += got;
        size -= static_cast<size_t>(got);
        offset += got;
    }
    return true;
}

// Written to avoid offset + size overflowing: offset 10, size 5, file size 12 checks 5 <= 2 and
// fails.
bool fits(std::uint64_t offset, std::uint64_t size, std::uint64_t fileSize) {
    return offset <= fileSize && size <= fileSize - offset;
}

// Reads bytes of the file at an offset; false when they are not all there.
using Reader = std::function<bool(void* buffer, size_t size, std::uint64_t offset)>;

struct SectionPlace {
    // Lets a replacement overwrite exactly this header with the section's new place.
    std::uint64_t header = 0; // file offset of its section header
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
    std::uint64_t flags = 0;
};

template <typename Ehdr, typename Shdr>
std::optional<SectionPlace> locateSection(const Reader& read, std::uint64_t fileSize, const std::string& wanted) {
    Ehdr header{};
    // The declared entry size must match the struct, or the array read below would misplace the
    // fields. The name-table index must also fall among the headers.
    if (!read(&header, sizeof header, 0) || header.e_shentsize != sizeof(Shdr) || header.e_shnum == 0 ||
        header.e_shstrndx >= header.e_shnum ||
        !fits(header.e_shoff, std::uint64_t(header.e_shnum) * sizeof(Shdr), fileSize)) {
        return std::nullopt;
    }
    // The count is 16-bit, so this allocates at most 65535 headers, checked against the file size
    // above.
    std::vector<Shdr> sections(header.e_shnum);
    if (!read(sections.data(), sections.size() * sizeof(Shdr), header.e_shoff)) {
        return std::nullopt;
    }
    const Shdr& names = sections[header.e_shstrndx];
    if (!fits(names.sh_offset, names.sh_size, fileSize)) {
        return std::nullopt;
    }
    std::string nameTable(static_cast<size_t>(names.sh_size), '\0');
    if (!read(nameTable.data(), nameTable.size(), names.sh_offset)) {
        return std::nullopt;
    }
    for (size_t i = 0; i < sections.size(); ++i) {
        const Shdr& section = sections[i];
        // A section without file bytes (NOBITS) cannot be read or replaced. c_str stops at the
        // first NUL, which the string always has at its end.
        if (section.sh_name >= nameTable.size() || section.sh_type == SHT_NOBITS ||
            std::string(nameTable.c_str() + section.sh_name) != wanted) {
            continue;
        }
        // The first section with the wanted name decides: if it lies outside the file, the search
        // fails instead of trying later ones.
        if (!fits(section.sh_offset, section.sh_size, fileSize)) {
            return std::nullopt;
        }
        // Entry i's header lies at e_shoff + i * sizeof(Shdr).
        return SectionPlace{header.e_shoff + i * sizeof(Shdr), section.sh_offset, section.sh_size,
                            section.sh_flags};
    }
    return std::nullopt;
}

// The place of the section in a little-endian ELF file of either class.
std::optional<SectionPlace> locate(const Reader& read, std::uint64_t fileSize, const std::string& wanted, bool* is64) {
    // Headers are read as raw structs, so only little-endian files are accepted.
    unsigned char ident[EI_NIDENT] = {};
    if (!read(ident, sizeof ident, 0) || ident[EI_MAG0] != ELFMAG0 || ident[EI_MAG1] != ELFMAG1 ||
        ident[EI_MAG2] != ELFMAG2 || ident[EI_MAG3] != ELFMAG3 || ident[EI_DATA] != ELFDATA2LSB) {
        return std::nullopt;
    }
    *is64 = ident[EI_CLASS] == ELFCLASS64;
    switch (ident[EI_CLASS]) {
    case ELFCLASS64:
        return locateSection<Elf64_Ehdr, Elf64_Shdr>(read, fileSize, wanted);
    case ELFCLASS32:
        return locateSection<Elf32_Ehdr, Elf32_Shdr>(read, fileSize, wanted);
    default:
        return std::nullopt;
    }
}

// A section header with the section's new place, as bytes.
template <typename Shdr> std::string movedHeader(const char* old, std::uint64_t offset, std::uint64_t size) {
    // The old header is copied whole, so its name, type, flags and alignment stay; only the place
    // and size change.
    Shdr section{};
    std::memcpy(&section, old, sizeof section);
    section.sh_offset = static_cast<decltype(section.sh_offset)>(offset);
    section.sh_size = static_cast<decltype(section.sh_size)>(size);
    return std::string(reinterpret_cast<const char*>(&section), sizeof section);
}

std::string movedHeader(bool is64, const char* old, std::uint64_t offset, std::uint64_t size) {
    return is64 ? movedHeader<Elf64_Shdr>(old, offset, size) : movedHeader<Elf32_Shdr>(old, offset, size);
}

Reader fdReader(int fd) {
    return [fd](void* buffer, size_t size, std::uint64_t offset) {
        return readAt(fd, buffer, size, static_cast<off_t>(offset));
    };
}

// How a file changes when a section gets new contents of newSize bytes. Contents of the old size,
// and contents of a section that ends the file, stay where they were; otherwise the section moves
// to the end of the file (aligned to 8) and its old bytes are cleared.
struct Replacement {
    std::uint64_t keep = 0;      // bytes of the old file that the new one starts with
    bool clearOld = false; // whether the old bytes of the section are cleared
    std::uint64_t offset = 0;    // where the new contents go
};

// Section at 100, size 20, file 120: it ends the file, so keep 100 and write at 100. Same section,
// file 200, new size 20: keep all 200, write at 100. New size 30: keep 200, clear 100..120, write
// at 200. File 201: write at 208.
Replacement planReplacement(const SectionPlace& place, std::uint64_t fileSize, std::uint64_t newSize) {
    if (place.offset + place.size == fileSize) {
        return {place.offset, false, place.offset};
    }
    if (newSize == place.size) {
        return {fileSize, false, place.offset};
    }
    return {fileSize, true, (fileSize + 7) / 8 * 8};
}

// The section's header must lie in what the new file keeps, outside the section's old bytes:
// only a malformed file has it elsewhere.
bool headerIsKept(const SectionPlace& place, const Replacement& plan, bool is64) {
    // When the section ends the file, keep is its offset, so its header must come before it.
    const std::uint64_t end = place.header + (is64 ? sizeof(Elf64_Shdr) : sizeof(Elf32_Shdr));
    return end <= plan.keep && (end <= place.offset || place.header >= place.offset + place.size);
}

// An interrupted write is retried; a write of 0 bytes counts as failure, so the loop cannot spin.
bool writeAt(int fd, const char* bytes, size_t size, off_t offset) {
    while (size > 0) {
        const ssize_t written = ::pwrite(fd, bytes, size, offset);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        bytes += written;
        size -= static_cast<size_t>(written);
        offset += written;
    }
    return true;
}

// Bytes [begin, end) of one file into the same place of another, inside the kernel where the file
// system can (the same file system); through a small buffer otherwise.
bool copyRange(int from, int to, std::uint64_t begin, std::uint64_t end) {
    // Both offsets start equal, so each byte lands at the same place in the target.
    auto in = static_cast<loff_t>(begin);
    auto out = static_cast<loff_t>(begin);
    while (static_cast<std::uint64_t>(in) < end) {
        // copy_file_range moves both offsets forward itself.
        const ssize_t copied = ::copy_file_range(from, &in, to, &out, static_cast<size_t>(end - static_cast<std::uint64_t>(in)), 0);
        if (copied > 0) {
            continue;
        }
        // A 0 return means the source ended before `end`. These four errors mean the kernel cannot
        // copy between these files, so the copy falls back to reading and writing.
        if (copied == 0 || (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)) {
            return false;
        }
        // 256 KiB per read and write; the fallback continues from the offsets the kernel copy
        // reached.
        std::string buffer(1 << 18, '\0');
        while (static_cast<std::uint64_t>(in) < end) {
            const auto chunk = static_cast<size_t>(std::min<std::uint64_t>(static_cast<std::uint64_t>(buffer.size()), end - static_cast<std::uint64_t>(in)));
            if (!readAt(from, buffer.data(), chunk, in) || !writeAt(to, buffer.data(), chunk, out)) {
                return false;
            }
            in += static_cast<loff_t>(chunk);
            out += static_cast<loff_t>(chunk);
        }
    }
    return true;
}

} // namespace

// The file size from fstat bounds every offset read from the headers.
std::optional<ElfSectionExtent> LocateElfSection(int fd, const std::string& name) {
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        return std::nullopt;
    }
    bool is64 = false;
    const auto place = locate(fdReader(fd), static_cast<std::uint64_t>(info.st_size), name, &is64);
    if (!place) {
        return std::nullopt;
    }
    return ElfSectionExtent{place->offset, place->size};
}

std::optional<std::string> ReadElfSection(int fd, const std::string& name) {
    const auto place = LocateElfSection(fd, name);
    if (!place) {
        return std::nullopt;
    }
    std::string bytes(static_cast<size_t>(place->size), '\0');
    if (!bytes.empty() && !readAt(fd, bytes.data(), bytes.size(), static_cast<off_t>(place->offset))) {
        return std::nullopt;
    }
    return bytes;
}

std::optional<std::string> ReadElfSection(const std::string& file, const std::string& name) {
    // O_CLOEXEC keeps the descriptor out of programs started meanwhile; UniqueFd closes it on
    // return.
    const UniqueFd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    return fd.valid() ? ReadElfSection(fd.get(), name) : std::nullopt;
}

namespace {

Reader memoryReader(const std::string& file) {
    // The lambda holds a reference, so the string must outlive the reader; each use here ends
    // within one call.
    return [&file](void* buffer, size_t size, std::uint64_t offset) {
        if (!fits(offset, size, static_cast<std::uint64_t>(file.size()))) {
            return false;
        }
        std::memcpy(buffer, file.data() + offset, size);
        return true;
    };
}

} // namespace

std::optional<std::string> FindElfSection(const std::string& file, const std::string& name) {
    bool is64 = false;
    const auto place = locate(memoryReader(file), static_cast<std::uint64_t>(file.size()), name, &is64);
    if (!place) {
        return std::nullopt;
    }
    return file.substr(static_cast<size_t>(place->offset), static_cast<size_t>(place->size));
}

std::optional<std::string> ReplaceElfSection(const std::string& file, const std::string& name,
                                            const std::string& contents) {
    const auto fileSize = static_cast<std::uint64_t>(file.size());
    bool is64 = false;
    const auto place = locate(memoryReader(file), fileSize, name, &is64);
    // Without SHF_ALLOC, no program header covers the section, so moving it only needs its section
    // header rewritten.
    if (!place || (place->flags & SHF_ALLOC)) {
        return std::nullopt;
    }
    const auto size = static_cast<std::uint64_t>(contents.size());
    const Replacement plan = planReplacement(*place, fileSize, size);
    if (!headerIsKept(*place, plan, is64)) {
        return std::nullopt;
    }
    // In the case where the section ends the file, this drops the old contents, so a shorter
    // replacement shrinks the file.
    std::string result = file.substr(0, static_cast<size_t>(plan.keep));
    if (plan.clearOld) {
        std::memset(result.data() + place->offset, 0, place->size);
    }
    // Growing pads with zeros: keep 201 and offset 208 give 7 zero bytes before the contents.
    result.resize(static_cast<size_t>(std::max(plan.keep, plan.offset + size)), '\0');
    std::memcpy(result.data() + plan.offset, contents.data(), size);
    // The header is taken from the original bytes, before this result's header is overwritten.
    const std::string header = movedHeader(is64, file.data() + place->header, plan.offset, size);
    result.replace(static_cast<size_t>(place->header), header.size(), header);
    return result;
}

// The result is built in `to` with positional writes and a final truncate, so `to` is expected to
// start empty.
int CopyElfReplacingSection(int from, int to, const std::string& name, const std::string& contents) {
    struct stat info {};
    if (::fstat(from, &info) != 0) {
        return errno;
    }
    const auto fileSize = static_cast<std::uint64_t>(info.st_size);
    bool is64 = false;
    const auto place = locate(fdReader(from), fileSize, name, &is64);
    if (!place || (place->flags & SHF_ALLOC)) {
        return ENOEXEC;
    }
    const auto size = static_cast<std::uint64_t>(contents.size());
    const Replacement plan = planReplacement(*place, fileSize, size);
    if (!headerIsKept(*place, plan, is64)) {
        return ENOEXEC;
    }
    // Sized for the larger class, so either header fits.
    char old[sizeof(Elf64_Shdr)] = {};
    const size_t headerSize = is64 ? sizeof(Elf64_Shdr) : sizeof(Elf32_Shdr);
    // Cleared old bytes are never copied: a gap left in the new file reads as zeros.
    const bool copied = plan.clearOld ? copyRange(from, to, 0, place->offset) &&
                                            copyRange(from, to, place->offset + place->size, plan.keep)
                                      : copyRange(from, to, 0, plan.keep);
    // The old header is read last, after the copy and the contents are in place.
    const bool written =
        copied && writeAt(to, contents.data(), static_cast<size_t>(size), static_cast<off_t>(plan.offset)) &&
        readAt(from, old, headerSize, static_cast<off_t>(place->header));
    if (!written) {
        // EIO is used when the failed step left errno at 0.
        return errno ? errno : EIO;
    }
    // The new header goes to the same place, after the copy, so it overwrites the old copy there.
    const std::string header = movedHeader(is64, old, plan.offset, size);
    // Empty contents after the padding write nothing: the file is made to reach their place.
    if (!writeAt(to, header.data(), header.size(), static_cast<off_t>(place->header)) ||
        ::ftruncate(to, static_cast<off_t>(std::max(plan.keep, plan.offset + size))) != 0) {
        return errno ? errno : EIO;
    }
    return 0;
}

} // namespace vantrel::platform
