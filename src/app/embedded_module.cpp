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
UniqueFd copyToMemoryFile(int from, ElfSectionExtent extent, QString* error) {
    UniqueFd memory(::memfd_create("vantrel-module", MFD_CLOEXEC));
    if (!memory.valid()) {
        *error = QString::fromLocal8Bit(std::strerror(errno));
        return {};
    }
    auto offset = static_cast<off_t>(extent.offset);
    for (quint64 left = extent.size; left > 0;) {
        const ssize_t sent = ::sendfile(memory.get(), from, &offset, left);
        if (sent <= 0) {
            *error = sent < 0 ? QString::fromLocal8Bit(std::strerror(errno)) : QStringLiteral("the file is cut short");
            return {};
        }
        left -= static_cast<quint64>(sent);
    }
    return memory;
}

} // namespace

void* LoadEmbeddedModule(const QByteArray& section, const char* function, QString* error) {
    // The file this process runs, even when its path now names another one.
    const UniqueFd program(::open("/proc/self/exe", O_RDONLY | O_CLOEXEC));
    if (!program.valid()) {
        *error = QString::fromLocal8Bit(std::strerror(errno));
        return nullptr;
    }
    const auto extent = LocateElfSection(program.get(), section);
    if (!extent) {
        *error = QStringLiteral("no section %1").arg(QString::fromLatin1(section));
        return nullptr;
    }
    const UniqueFd memory = copyToMemoryFile(program.get(), *extent, error);
    if (!memory.valid()) {
        return nullptr;
    }
    // Its libraries are looked for where the program's are (the program's search path applies to
    // a library without one of its own). It stays loaded until the process ends.
    const QByteArray path = "/proc/self/fd/" + QByteArray::number(memory.get());
    void* library = ::dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL);
    void* entry = library ? ::dlsym(library, function) : nullptr;
    if (!entry) {
        *error = QString::fromLocal8Bit(::dlerror());
    }
    return entry;
}

} // namespace vantrel::platform
