/*
 * Starts, finds, signals and stops other processes on top of the Linux process services. Each id
 * learnt from RunProgram, FindProcessesByPath or GuardAgainstReuse has its start time kept in one
 * shared map; KillProcess, StopProcess, StopProcesses and AskToReload first check that the id
 * still has that start time, and drop the record when it differs or the process has ended. A
 * process counts as live only with a readable status that is neither zombie nor dead.
 */
#include "process_control.h"

#include "../config/directories.h"
#include "../config/file_ops.h"
#include "../config/platform_files.h"
#include "process_waits.h"
#include "show_state.h"

#include <QFileInfo>

#include <algorithm>
#include <csignal>
#include <map>
#include <set>
#include <unistd.h>

namespace TSysKit {
namespace {

using namespace vantrel::platform;

// The start time of every process that this program started or found by path, so that an id the
// system has since given to another process is never ended in its place.
std::map<ProcessId, std::uint64_t>& knownProcesses() {
    static std::map<ProcessId, std::uint64_t> known;
    return known;
}

void remember(ProcessId id) {
    // Nothing is recorded when the start time cannot be read, as for a process already gone.
    if (const auto start = ReadStartTime(id)) {
        knownProcesses()[id] = *start;
    }
}

bool stillTheKnownProcess(ProcessId id) {
    const auto found = knownProcesses().find(id);
    // An id with no record is unguarded and passes; a start time that differs or cannot be read
    // means the id names another process or none, so the record is dropped and the id refused.
    if (found == knownProcesses().end()) {
        return true;
    }
    const auto start = ReadStartTime(id);
    const bool same = start && *start == found->second;
    if (!same) {
        knownProcesses().erase(found);
    }
    return same;
}

bool isLive(const std::optional<ProcStatus>& status) {
    return status && status->state != 'Z' && status->state != 'X';
}

} // namespace

ProcessId RunProgram(const QString& program, const QStringList& arguments, const QString& directory,
                     std::uint16_t showState, ChildLifetime lifetime,
                     const std::vector<QByteArray>& extraEnvironment, const QString& outputFile) {
    SpawnRequest request;
    // Double quotes are removed, so a quoted path names the same file.
    request.program = QString(program).remove(QLatin1Char('"'));
    request.arguments = arguments;
    request.workingDirectory = DirectoryExists(directory) ? directory : QString();
    request.environmentSet = extraEnvironment;
    request.environmentSet.push_back(QByteArray(ShowStateVariable) + '=' + QByteArray::number(showState));
    request.lifetime = lifetime;
    request.outputFile = outputFile;
    const ProcessId id = Spawn(request);
    if (id) {
        // Recorded at once, so later kills can tell this child from a process that reuses its id.
        remember(id);
    }
    return id;
}

WaitResult RunProgramAndWait(const QString& program, const QStringList& arguments, const QString& directory,
                             std::uint16_t showState, std::optional<std::chrono::milliseconds> limit,
                             ProcessId* startedId) {
    const ProcessId id = RunProgram(program, arguments, directory, showState, ChildLifetime::TiedToParent);
    if (startedId) {
        *startedId = id;
    }
    if (!id) {
        return WaitResult::NotStarted;
    }
    // No limit becomes -1, which WaitForChild takes as waiting without end.
    const int limitMs = limit ? static_cast<int>(limit->count()) : -1;
    return WaitForChild(id, limitMs) == WaitOutcome::Ended ? WaitResult::Ended : WaitResult::TimedOut;
}

TCardinalArray FindProcessesByPath(const QString& path) {
    TCardinalArray found;
    const QString file = ExpandFromAppDir(path);
    if (!FileExists(file)) {
        return found;
    }
    // canonicalFilePath resolves links and relative parts, as the kernel's exe link does, so the
    // two can be compared as text.
    const QString target = QFileInfo(file).canonicalFilePath();
    for (const ProcessId id : ListProcessIds()) {
        if (GetProcessExePath(id) == target) {
            remember(id);
            found.append(id);
        }
    }
    return found;
}

// Id 0 counts as existing but has no /proc entry, so it gives an empty path.
QString GetProcessExePath(ProcessId id) {
    // A replaced executable reads as "<path> (deleted)" and so never equals the new file's path.
    return ProcessExists(id) && id != 0 ? ReadExeLink(id) : QString();
}

bool ProcessExists(ProcessId id) {
    if (id >= 0x80000000u) {
        return false;
    }
    if (id == 0) {
        return true;
    }
    return isLive(ReadProcStatus(id));
}

bool KillProcess(ProcessId id) {
    if (id == 0 || !ProcessExists(id) || !stillTheKnownProcess(id)) {
        return false;
    }
    // The record is dropped before the signal, since after SIGKILL the id is expected to go.
    knownProcesses().erase(id);
    return SendKill(id);
}

bool StopProcess(ProcessId id, std::chrono::milliseconds limit) {
    if (id == 0 || !ProcessExists(id) || !stillTheKnownProcess(id)) {
        return false;
    }
    if (!SendSignal(id, SIGTERM)) {
        return KillProcess(id);
    }
    if (WaitForExit(id, static_cast<int>(limit.count()))) {
        knownProcesses().erase(id);
        return true;
    }
    return KillProcess(id);
}

void StopProcesses(const std::vector<std::pair<ProcessId, std::chrono::milliseconds>>& processes) {
    // Every limit counts from this one moment. Example: limits of 3000 and 5000 ms, with the first
    // taking all 3000, leave about 2000 for the second; a limit already passed gives 0, a single
    // look.
    const auto asked = std::chrono::steady_clock::now();
    std::vector<std::pair<ProcessId, std::chrono::milliseconds>> waiting;
    for (const auto& [id, limit] : processes) {
        if (id == 0 || !ProcessExists(id) || !stillTheKnownProcess(id)) {
            continue;
        }
        if (SendSignal(id, SIGTERM)) {
            waiting.emplace_back(id, limit);
        } else {
            KillProcess(id);
        }
    }
    for (const auto& [id, limit] : waiting) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            asked + limit - std::chrono::steady_clock::now());
        if (WaitForExit(id, static_cast<int>(std::max<std::int64_t>(left.count(), 0)))) {
            knownProcesses().erase(id);
        } else {
            KillProcess(id);
        }
    }
}

bool AskToReload(ProcessId id) {
    return id != 0 && ProcessExists(id) && stillTheKnownProcess(id) && SendSignal(id, SIGUSR1);
}

void GuardAgainstReuse(ProcessId id) {
    // An existing record is kept, so the id stays tied to the process first seen under it.
    if (id != 0 && knownProcesses().find(id) == knownProcesses().end()) {
        remember(id);
    }
}

namespace {

// A process may change without ending: such waits look again this often.
constexpr std::chrono::milliseconds LookAgainAfter{2000};

} // namespace

bool WaitUntilAllEnded(const TCardinalArray& ids, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        std::vector<Pid> running;
        for (const ProcessId id : ids) {
            if (id != 0 && ProcessExists(id)) {
                running.push_back(id);
            }
        }
        if (running.empty()) {
            return true;
        }
        const int step = StepTowards(deadline, LookAgainAfter);
        // A step of 0 ends the wait with false; otherwise the wait lasts at most one step, after
        // which every id is looked at again.
        if (step == 0) {
            return false;
        }
        WaitForAnyExit(running, step);
        // Ended children of Spawn are collected so they do not linger as zombies.
        ReapChildren();
    }
}

TCardinalArray ListSessionMembers(ProcessId session) {
    TCardinalArray members;
    if (session == 0) {
        return members;
    }
    for (const ProcessId id : ListProcessIds()) {
        // An unreadable stat gives nothing, which never equals the session.
        if (ReadSessionId(id) == session) {
            members.append(id);
        }
    }
    return members;
}

TCardinalArray ListDescendants(ProcessId id) {
    TCardinalArray descendants;
    for (const ProcessId other : ListProcessIds()) {
        if (IsAncestorProcess(id, other)) {
            descendants.append(other);
        }
    }
    return descendants;
}

void KillSelf() {
    ::_exit(0);
}

TCardinalArray ListProcessIds() {
    // Ended children of Spawn are collected first so their ids drop out of the list.
    ReapChildren();
    TCardinalArray ids;
    for (const ProcessId id : ProcEntries()) {
        if (isLive(ReadProcStatus(id))) {
            ids.append(id);
        }
    }
    return ids;
}

ProcessId ParentProcessId(ProcessId id) {
    // 0 for id 0 and for a process gone or a zombie, which ends any parent walk.
    const auto status = id == 0 ? std::nullopt : ReadProcStatus(id);
    return isLive(status) ? status->parent : 0;
}

bool IsAncestorProcess(ProcessId ancestor, ProcessId id) {
    // visited stops a circular chain at the first repeated id. The ancestor is compared before 0
    // is tested, so with ancestor 0 any chain reaching 0 gives true.
    std::set<ProcessId> visited{id};
    ProcessId current = id;
    for (;;) {
        current = ParentProcessId(current);
        if (current == ancestor) {
            return true;
        }
        if (current == 0 || !visited.insert(current).second) {
            return false;
        }
    }
}

bool EnablePrivilege(const char*) {
    return true;
}

} // namespace TSysKit
