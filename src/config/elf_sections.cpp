#include "elf_sections.h"

#include "unique_fd.h"

#include <QFile>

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

template <typename Ehdr, typename Shdr>
std::optional<QByteArray> findSection(int fd, quint64 fileSize, const QByteArray& wanted) {
    Ehdr header{};
    if (!readAt(fd, &header, sizeof header, 0) || header.e_shentsize != sizeof(Shdr) || header.e_shnum == 0 ||
        header.e_shstrndx >= header.e_shnum ||
        !fits(header.e_shoff, quint64(header.e_shnum) * sizeof(Shdr), fileSize)) {
        return std::nullopt;
    }
    std::vector<Shdr> sections(header.e_shnum);
    if (!readAt(fd, sections.data(), sections.size() * sizeof(Shdr), static_cast<off_t>(header.e_shoff))) {
        return std::nullopt;
    }
    const Shdr& names = sections[header.e_shstrndx];
    if (!fits(names.sh_offset, names.sh_size, fileSize)) {
        return std::nullopt;
    }
    QByteArray nameTable(static_cast<qsizetype>(names.sh_size), '\0');
    if (!readAt(fd, nameTable.data(), static_cast<size_t>(nameTable.size()),
                static_cast<off_t>(names.sh_offset))) {
        return std::nullopt;
    }
    for (const Shdr& section : sections) {
        if (section.sh_name >= nameTable.size() || section.sh_type == SHT_NOBITS) {
            continue;
        }
        if (QByteArray(nameTable.constData() + section.sh_name) != wanted) {
            continue;
        }
        if (!fits(section.sh_offset, section.sh_size, fileSize)) {
            return std::nullopt;
        }
        QByteArray bytes(static_cast<qsizetype>(section.sh_size), '\0');
        if (!bytes.isEmpty() && !readAt(fd, bytes.data(), static_cast<size_t>(bytes.size()),
                                        static_cast<off_t>(section.sh_offset))) {
            return std::nullopt;
        }
        return bytes;
    }
    return std::nullopt;
}

} // namespace

std::optional<QByteArray> ReadElfSection(const QString& file, const QByteArray& name) {
    UniqueFd fd(::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC));
    struct stat info {};
    unsigned char ident[EI_NIDENT] = {};
    if (!fd.valid() || ::fstat(fd.get(), &info) != 0 || !readAt(fd.get(), ident, sizeof ident, 0) ||
        ident[EI_MAG0] != ELFMAG0 || ident[EI_MAG1] != ELFMAG1 || ident[EI_MAG2] != ELFMAG2 ||
        ident[EI_MAG3] != ELFMAG3 || ident[EI_DATA] != ELFDATA2LSB) {
        return std::nullopt;
    }
    const auto size = static_cast<quint64>(info.st_size);
    switch (ident[EI_CLASS]) {
    case ELFCLASS64:
        return findSection<Elf64_Ehdr, Elf64_Shdr>(fd.get(), size, name);
    case ELFCLASS32:
        return findSection<Elf32_Ehdr, Elf32_Shdr>(fd.get(), size, name);
    default:
        return std::nullopt;
    }
}

} // namespace vantrel::platform
