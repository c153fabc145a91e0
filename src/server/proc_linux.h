#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

// Linux process services: /proc, fork and exec, signals. The process-control routines use only
// these functions, so another platform needs another file of the same functions.
namespace vantrel::platform {

using Pid = std::uint32_t;

struct ProcStatus {
    char state = '?';
    Pid parent = 0;
};

// The numeric entries of /proc in ascending order (threads are not listed there).
std::vector<Pid> ProcEntries();
// Nothing when the id names no process (a thread of another process is not a process).
std::optional<ProcStatus> ReadProcStatus(Pid pid);
// The kernel's start time of the process, which tells a reused id from the process that had it.
std::optional<std::uint64_t> ReadStartTime(Pid pid);
// The id of the process's session (every child of Spawn leads a session of its own).
std::optional<Pid> ReadSessionId(Pid pid);
// The target of /proc/<pid>/exe, empty when it cannot be read.
QString ReadExeLink(Pid pid);

// The inodes of the TCP sockets (IPv4 and IPv6) that listen on the port.
std::vector<std::uint64_t> ListeningSocketInodes(int port);
// The inodes of the sockets among the process's open descriptors (readable for own processes).
std::vector<std::uint64_t> SocketInodesOf(Pid pid);

// Every child runs in a session of its own.
enum class ChildLifetime {
    TiedToParent, // gets SIGTERM from the kernel when this process dies
    KilledWithParent, // gets SIGKILL: for a server that may not heed SIGTERM at every moment
    Independent,  // lives on after this process
};

struct SpawnRequest {
    QString program;
    QStringList arguments;
    QString workingDirectory;               // empty: inherit
    std::vector<QByteArray> environmentSet; // "NAME=value" entries that replace or join the environment
    ChildLifetime lifetime = ChildLifetime::Independent;
    QString outputFile; // standard output and error appended there; empty: inherit
};

// Starts the program; 0 when it could not be executed. The child is reaped when it ends.
Pid Spawn(const SpawnRequest& request);

enum class WaitOutcome { Ended, TimedOut };
// Waits for a child started by Spawn; a negative limit waits for ever.
WaitOutcome WaitForChild(Pid pid, int limitMs);

// SIGKILL; false when no such process could be signalled.
bool SendKill(Pid pid);
bool SendSignal(Pid pid, int signal);
// Waits until the process has gone (a child of ours is reaped); false when the limit passed first.
bool WaitForExit(Pid pid, int limitMs);
// Collects the exit status of any child of Spawn that has ended.
void ReapChildren();

} // namespace vantrel::platform
