#include "elf_sections.h"

#include "unique_fd.h"

#include <QFile>

#include <cstring>
#include <functional>

#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace vantrel::platform {
namespace {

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

bool fits(quint64 offset, quint64 size, quint64 fileSize) {
    return offset <= fileSize && size <= fileSize - offset;
}

// Reads bytes of the file at an offset; false when they are not all there.
using Reader = std::function<bool(void* buffer, size_t size, quint64 offset)>;

struct SectionPlace {
    quint64 header = 0; // file offset of its section header
    quint64 offset = 0;
    quint64 size = 0;
    quint64 flags = 0;
};

template <typename Ehdr, typename Shdr>
std::optional<SectionPlace> locateSection(const Reader& read, quint64 fileSize, const QByteArray& wanted) {
    Ehdr header{};
    if (!read(&header, sizeof header, 0) || header.e_shentsize != sizeof(Shdr) || header.e_shnum == 0 ||
        header.e_shstrndx >= header.e_shnum ||
        !fits(header.e_shoff, quint64(header.e_shnum) * sizeof(Shdr), fileSize)) {
        return std::nullopt;
    }
    std::vector<Shdr> sections(header.e_shnum);
    if (!read(sections.data(), sections.size() * sizeof(Shdr), header.e_shoff)) {
        return std::nullopt;
    }
    const Shdr& names = sections[header.e_shstrndx];
    if (!fits(names.sh_offset, names.sh_size, fileSize)) {
        return std::nullopt;
    }
    QByteArray nameTable(static_cast<qsizetype>(names.sh_size), '\0');
    if (!read(nameTable.data(), static_cast<size_t>(nameTable.size()), names.sh_offset)) {
        return std::nullopt;
    }
    for (size_t i = 0; i < sections.size(); ++i) {
        const Shdr& section = sections[i];
        if (section.sh_name >= nameTable.size() || section.sh_type == SHT_NOBITS ||
            QByteArray(nameTable.constData() + section.sh_name) != wanted) {
            continue;
        }
        if (!fits(section.sh_offset, section.sh_size, fileSize)) {
            return std::nullopt;
        }
        return SectionPlace{header.e_shoff + i * sizeof(Shdr), section.sh_offset, section.sh_size,
                            section.sh_flags};
    }
    return std::nullopt;
}

// The place of the section in a little-endian ELF file of either class.
std::optional<SectionPlace> locate(const Reader& read, quint64 fileSize, const QByteArray& wanted, bool* is64) {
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

template <typename Shdr> void placeSection(QByteArray& file, quint64 header, quint64 offset, quint64 size) {
    Shdr section{};
    std::memcpy(&section, file.constData() + header, sizeof section);
    section.sh_offset = static_cast<decltype(section.sh_offset)>(offset);
    section.sh_size = static_cast<decltype(section.sh_size)>(size);
    std::memcpy(file.data() + header, &section, sizeof section);
}

} // namespace

std::optional<QByteArray> ReadElfSection(const QString& file, const QByteArray& name) {
    UniqueFd fd(::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC));
    struct stat info {};
    if (!fd.valid() || ::fstat(fd.get(), &info) != 0) {
        return std::nullopt;
    }
    const Reader read = [&fd](void* buffer, size_t size, quint64 offset) {
        return readAt(fd.get(), buffer, size, static_cast<off_t>(offset));
    };
    bool is64 = false;
    const auto place = locate(read, static_cast<quint64>(info.st_size), name, &is64);
    if (!place) {
        return std::nullopt;
    }
    QByteArray bytes(static_cast<qsizetype>(place->size), '\0');
    if (!bytes.isEmpty() && !read(bytes.data(), static_cast<size_t>(bytes.size()), place->offset)) {
        return std::nullopt;
    }
    return bytes;
}

namespace {

Reader memoryReader(const QByteArray& file) {
    return [&file](void* buffer, size_t size, quint64 offset) {
        if (!fits(offset, size, static_cast<quint64>(file.size()))) {
            return false;
        }
        std::memcpy(buffer, file.constData() + offset, size);
        return true;
    };
}

} // namespace

std::optional<QByteArray> FindElfSection(const QByteArray& file, const QByteArray& name) {
    bool is64 = false;
    const auto place = locate(memoryReader(file), static_cast<quint64>(file.size()), name, &is64);
    if (!place) {
        return std::nullopt;
    }
    return file.mid(static_cast<qsizetype>(place->offset), static_cast<qsizetype>(place->size));
}

std::optional<QByteArray> ReplaceElfSection(const QByteArray& file, const QByteArray& name,
                                            const QByteArray& contents) {
    const auto fileSize = static_cast<quint64>(file.size());
    bool is64 = false;
    const auto place = locate(memoryReader(file), fileSize, name, &is64);
    if (!place || (place->flags & SHF_ALLOC)) {
        return std::nullopt;
    }
    QByteArray result = file;
    const auto size = static_cast<quint64>(contents.size());
    quint64 offset = place->offset;
    if (place->offset + place->size == fileSize) {
        result.truncate(static_cast<qsizetype>(offset));
        result += contents;
    } else if (size == place->size) {
        std::memcpy(result.data() + offset, contents.constData(), size);
    } else {
        // Moved to the end of the file; its old bytes are cleared.
        std::memset(result.data() + place->offset, 0, place->size);
        while (result.size() % 8 != 0) {
            result.append('\0');
        }
        offset = static_cast<quint64>(result.size());
        result += contents;
    }
    if (is64) {
        placeSection<Elf64_Shdr>(result, place->header, offset, size);
    } else {
        placeSection<Elf32_Shdr>(result, place->header, offset, size);
    }
    return result;
}

} // namespace vantrel::platform
