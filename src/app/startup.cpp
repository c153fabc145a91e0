/*
 * The platform check and the working directory, both through /proc/self; canonical resolves links,
 * so the folder is the real program file's.
 */
#include "startup.h"

#include <filesystem>

#include <unistd.h>

namespace vantrel {

bool PlatformIsSupported() {
    return ::access("/proc/self/exe", F_OK) == 0 && ::access("/proc/self/status", R_OK) == 0;
}

void EnterAppDir() {
    std::error_code ec;
    const std::filesystem::path program = std::filesystem::canonical("/proc/self/exe", ec);
    if (!ec) {
        std::filesystem::current_path(program.parent_path(), ec);
    }
}

} // namespace vantrel
