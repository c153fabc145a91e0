#include "start_trace.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <unistd.h>

namespace TSysKit {
namespace {

// The process's own start, from the kernel: the time before main counts too (the loader).
double processStartMs() {
    FILE* stat = std::fopen("/proc/self/stat", "r");
    if (!stat) {
        return 0;
    }
    char text[1024] = {};
    const size_t length = std::fread(text, 1, sizeof text - 1, stat);
    std::fclose(stat);
    text[length] = '\0';
    // The fields after the command's closing parenthesis; the start time is the 22nd field.
    const char* field = std::strrchr(text, ')');
    unsigned long long startTicks = 0;
    for (int index = 2; field && *field; ++field) {
        if (*field == ' ' && ++index == 22) {
            startTicks = std::strtoull(field + 1, nullptr, 10);
            break;
        }
    }
    return static_cast<double>(startTicks) * 1000.0 / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

double nowSinceBootMs() {
    timespec now{};
    ::clock_gettime(CLOCK_BOOTTIME, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

} // namespace

void TraceStep(const char* step) {
    static const bool tracing = [] {
        const char* value = std::getenv("VANTREL_TRACE");
        return value && std::strcmp(value, "1") == 0;
    }();
    if (!tracing) {
        return;
    }
    static const double start = processStartMs();
    std::fprintf(stderr, "vantrel trace: %.0f ms: %s\n", nowSinceBootMs() - start, step);
}

} // namespace TSysKit
