#pragma once

#include "proc_linux.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

// Other processes, known only by id and executable path. Every answer comes from a fresh look at
// the system's process list; no handle is kept between calls.
namespace TSysKit {

using ProcessId = vantrel::platform::Pid;
using TCardinalArray = QList<ProcessId>;
using vantrel::platform::ChildLifetime;

// Starts the program with the arguments; the child finds the show state in its environment, with
// the extra "NAME=value" entries. Its standard input is empty; its output goes where this
// program's goes, or is appended to the output file. A working directory that does not exist is
// ignored. Gives 0 when the program cannot be started.
ProcessId RunProgram(const QString& program, const QStringList& arguments, const QString& directory,
                     std::uint16_t showState, ChildLifetime lifetime = ChildLifetime::Independent,
                     const std::vector<QByteArray>& extraEnvironment = {}, const QString& outputFile = {});

enum class WaitResult { Ended, NotStarted, TimedOut };
// RunProgram, then waits until the process has ended, or until the limit has passed (the
// process then goes on running; its id is given in startedId).
WaitResult RunProgramAndWait(const QString& program, const QStringList& arguments, const QString& directory,
                             std::uint16_t showState,
                             std::optional<std::chrono::milliseconds> limit = std::nullopt,
                             ProcessId* startedId = nullptr);

// Every running process whose executable is that file (relative paths count from the
// application directory). Empty when no such file exists.
TCardinalArray FindProcessesByPath(const QString& path);
QString GetProcessExePath(ProcessId id);
// Id 0 exists (the kernel's own); ids of 2^31 and above and zombies do not.
bool ProcessExists(ProcessId id);
// False when the id is gone or now names another process than the one this program learnt of.
bool KillProcess(ProcessId id);
// Asks the process to end (SIGTERM) and waits up to the limit for it to go; then KillProcess.
// True when it has gone. The same guard against reused ids as KillProcess.
bool StopProcess(ProcessId id, std::chrono::milliseconds limit);
// StopProcess for several processes side by side: all are asked at once, each is waited for up to
// its own limit from then, and killed if it is still there.
void StopProcesses(const std::vector<std::pair<ProcessId, std::chrono::milliseconds>>& processes);
// Asks a server to read its settings again without ending (the web server's graceful restart).
// The same guard against reused ids as KillProcess.
bool AskToReload(ProcessId id);
// Records the process's start time now, so that KillProcess and StopProcess leave alone whatever
// process gets the id after it (for ids that others report to this program).
void GuardAgainstReuse(ProcessId id);
// Waits until none of the processes runs any more, or the limit has passed (then false). Sleeps
// on their ends instead of looking again and again, so a long wait costs no processor time.
bool WaitUntilAllEnded(const TCardinalArray& ids, std::chrono::milliseconds limit);
// Every live process of the session that the id leads (what a child started, and what that
// started in turn, even after its parent has gone).
TCardinalArray ListSessionMembers(ProcessId session);
// Every process whose parent chain leads to the id, in list order.
TCardinalArray ListDescendants(ProcessId id);
// Ends this process at once with exit code 0; no clean-up runs.
[[noreturn]] void KillSelf();
TCardinalArray ListProcessIds();
ProcessId ParentProcessId(ProcessId id);
// Whether the ancestor occurs in the process's parent chain; a process is not its own ancestor,
// and a chain that runs in a circle ends with false.
bool IsAncestorProcess(ProcessId ancestor, ProcessId id);
// No privileges to switch on here.
bool EnablePrivilege(const char* name);

} // namespace TSysKit
