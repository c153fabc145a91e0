#include "process_waits.h"

#include "../config/platform_files.h"
#include "../config/unique_fd.h"

#include <algorithm>
#include <cerrno>
#include <ctime>

#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace vantrel::platform {
namespace {

// A holder may close a file, or a process change, without ending: such waits look again this
// often.
constexpr std::chrono::milliseconds LookAgainAfter{2000};
// A read-only file counts as in use with no process to wait for.
constexpr std::chrono::milliseconds ShortLook{100};

void sleepMs(int ms) {
    timespec delay{ms / 1000, (ms % 1000) * 1000000L};
    while (::nanosleep(&delay, &delay) != 0 && errno == EINTR) {
    }
}

} // namespace

bool WaitForAnyExit(const std::vector<std::uint32_t>& pids, int limitMs) {
    std::vector<UniqueFd> handles;
    std::vector<pollfd> waits;
    for (const std::uint32_t pid : pids) {
        UniqueFd handle(static_cast<int>(::syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0)));
        if (!handle.valid()) {
            return true; // already gone (or no pidfd here: the caller looks again)
        }
        waits.push_back({handle.get(), POLLIN, 0});
        handles.push_back(std::move(handle));
    }
    if (waits.empty()) {
        sleepMs(limitMs);
        return false;
    }
    int ready = 0;
    do {
        ready = ::poll(waits.data(), waits.size(), limitMs);
    } while (ready < 0 && errno == EINTR);
    return ready > 0;
}

int StepTowards(std::chrono::steady_clock::time_point deadline, std::chrono::milliseconds longest) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return static_cast<int>(std::max<std::int64_t>(0, std::min(left, longest).count()));
}

bool WaitUntilFileIsFree(const std::string& file, std::chrono::milliseconds limit,
                         const std::function<void()>& afterEachLook) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        // One look at the processes' open files a pass: a holder found is waited on; a read-only
        // file counts as in use too.
        const unsigned holder = ProcessUsingFile(file);
        if (!holder && !IsFileUnwritable(file)) {
            return true;
        }
        const int step = StepTowards(deadline, holder ? LookAgainAfter : ShortLook);
        if (step == 0) {
            return false;
        }
        WaitForAnyExit(holder ? std::vector<std::uint32_t>{holder} : std::vector<std::uint32_t>{}, step);
        if (afterEachLook) {
            afterEachLook();
        }
    }
}

} // namespace vantrel::platform
