#include "stale_instances.h"

#include "process_control.h"

#include <thread>

namespace vantrel {

void KillStaleInstances(const QStringList& executables) {
    auto pass = [&executables] {
        bool found = false;
        for (const QString& executable : executables) {
            for (const TSysKit::ProcessId id : TSysKit::FindProcessesByPath(executable)) {
                TSysKit::KillProcess(id);
                found = true;
            }
        }
        return found;
    };
    // Nothing of the installation ran: nothing can have started another meanwhile.
    if (pass()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        pass();
    }
}

} // namespace vantrel
