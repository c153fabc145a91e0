#include "embedded_module.h"

#include "../config/elf_sections.h"
#include "../config/unique_fd.h"

#include <cerrno>
#include <cstring>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/sendfile.h>

namespace vantrel::platform {
namespace {

// The section's bytes into an anonymous in-memory file, copied inside the kernel.
UniqueFd copyToMemoryFile(int from, ElfSectionExtent extent, std::string* error) {
    UniqueFd memory(::memfd_create("vantrel-module", MFD_CLOEXEC));
    if (!memory.valid()) {
        *error = std::strerror(errno);
        return {};
    }
    auto offset = static_cast<off_t>(extent.offset);
    for (std::uint64_t left = extent.size; left > 0;) {
        const ssize_t sent = ::sendfile(memory.get(), from, &offset, left);
        if (sent <= 0) {
            *error = sent < 0 ? std::strerror(errno) : "the file is cut short";
            return {};
        }
        left -= static_cast<std::uint64_t>(sent);
    }
    return memory;
}

} // namespace

void* LoadEmbeddedModule(const char* section, const char* function, std::string* error) {
    // The file this process runs, even when its path now names another one.
    const UniqueFd program(::open("/proc/self/exe", O_RDONLY | O_CLOEXEC));
    if (!program.valid()) {
        *error = std::strerror(errno);
        return nullptr;
    }
    const auto extent = LocateElfSection(program.get(), section);
    if (!extent) {
        *error = std::string("no section ") + section;
        return nullptr;
    }
    UniqueFd memory = copyToMemoryFile(program.get(), *extent, error);
    if (!memory.valid()) {
        return nullptr;
    }
    // Its libraries are looked for where the program's are (the program's search path applies to
    // a library without one of its own). It stays loaded until the process ends, and so does its
    // file: the loader knows a library by its path, so a later module must not get the same one.
    const std::string path = "/proc/self/fd/" + std::to_string(memory.release());
    void* library = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    void* entry = library ? ::dlsym(library, function) : nullptr;
    if (!entry) {
        *error = ::dlerror();
    }
    return entry;
}

} // namespace vantrel::platform
