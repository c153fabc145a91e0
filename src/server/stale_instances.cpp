#include "stale_instances.h"

#include "process_control.h"

#include <thread>

namespace vantrel {

void KillStaleInstances(const QString& executable) {
    auto pass = [&executable] {
        for (const TSysKit::ProcessId id : TSysKit::FindProcessesByPath(executable)) {
            TSysKit::KillProcess(id);
        }
    };
    pass();
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    pass();
}

} // namespace vantrel
