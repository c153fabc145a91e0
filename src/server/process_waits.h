#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Waits on other processes' ends, sleeping instead of looking again and again. Nothing here needs
// a Qt library: the patch commands wait with it.
namespace vantrel::platform {

// Returns when one of the processes has ended (true) or after limitMs (false). With no process
// it just sleeps.
bool WaitForAnyExit(const std::vector<std::uint32_t>& pids, int limitMs);

// The milliseconds of the next step towards the deadline: at most `longest`, 0 once it has passed.
int StepTowards(std::chrono::steady_clock::time_point deadline, std::chrono::milliseconds longest);

// Waits until nobody holds the file (no process has it open or runs it, and it can be opened for
// writing), or the limit has passed (then false), sleeping on the holder's end; afterEachLook runs
// after every look that found the file in use.
bool WaitUntilFileIsFree(const std::string& file, std::chrono::milliseconds limit,
                         const std::function<void()>& afterEachLook = {});

} // namespace vantrel::platform
