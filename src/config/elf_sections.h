#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vantrel::platform {

// Where the named section's bytes lie in an open ELF file.
struct ElfSectionExtent {
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
};
// Nothing when the file is no little-endian ELF file or has no section of that name.
std::optional<ElfSectionExtent> LocateElfSection(int fd, const std::string& name);

// The bytes of the named section of a little-endian ELF file (32- or 64-bit), of the file at that
// path or open; nothing when the file cannot be read, is no such ELF file, or has no section of that name.
std::optional<std::string> ReadElfSection(const std::string& file, const std::string& name);
std::optional<std::string> ReadElfSection(int fd, const std::string& name);

// The same from the bytes of a whole file.
std::optional<std::string> FindElfSection(const std::string& file, const std::string& name);

// The bytes of a whole ELF file with the named section's contents replaced; nothing when the
// bytes are no such ELF file or the section is missing. The section must not be loaded at run time
// (no SHF_ALLOC). New contents of the old size, and contents of a section that ends the file, are
// written in place; otherwise the section moves to the end of the file, where the next change
// finds it. So a file does not grow from one change to the next while the contents keep their size.
std::optional<std::string> ReplaceElfSection(const std::string& file, const std::string& name,
                                            const std::string& contents);

// The same from the open file `from` into the empty file `to`: the unchanged bytes are copied
// inside the kernel, never through memory. 0; ENOEXEC when `from` is no such file or lacks the
// section; or the errno of the step that failed.
int CopyElfReplacingSection(int from, int to, const std::string& name, const std::string& contents);

} // namespace vantrel::platform
