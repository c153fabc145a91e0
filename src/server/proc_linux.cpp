/*
 * Linux process services for the process-control code: /proc is read for process lists, status,
 * start time, session, executable and socket inodes, and fork with execve starts children. Spawn
 * installs a SIGCHLD handler once and records each child in a shared table of atomic slots. The
 * handler, ReapChildren, WaitForChild, SendKill and WaitForExit all reap with waitpid, so
 * whichever comes first collects a child and the others then see ECHILD or a cleared slot.
 */
#include "proc_linux.h"

#include "../config/unique_fd.h"

#include <QFile>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <linux/close_range.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace vantrel::platform {
namespace {

// Children of Spawn, reaped from the SIGCHLD handler. A fixed table of atomics, because the
// handler may touch nothing else; other children (those of the toolkit) are left to their owners.
constexpr size_t ChildSlots = 256;
// A slot holds 0 when free. rememberChild claims the first free one by compare-and-swap; when all
// 256 are taken, the child is not recorded and the handler never reaps it.
std::array<std::atomic<pid_t>, ChildSlots> children{};
// Filled by installReaper and called from onChildSignal, so a SIGCHLD handler set before ours
// still runs.
struct sigaction previousChildAction {};
std::atomic<bool> reaperInstalled{false};

void reapFromSlots() {
    for (auto& slot : children) {
        pid_t pid = slot.load(std::memory_order_relaxed);
        if (pid > 0) {
            const pid_t done = ::waitpid(pid, nullptr, WNOHANG);
            // ECHILD means another call has already collected the child. The compare-and-swap
            // clears the slot only if it still holds that pid, so a slot just reclaimed for a new
            // child is kept.
            if (done == pid || (done < 0 && errno == ECHILD)) {
                slot.compare_exchange_strong(pid, 0);
            }
        }
    }
}

void onChildSignal(int signal, siginfo_t* info, void* context) {
    // waitpid may change errno under the interrupted code, so errno is put back before returning.
    const int savedErrno = errno;
    reapFromSlots();
    // The previous action is called in the form its own flags give; SIG_DFL and SIG_IGN are not
    // functions and are skipped.
    if (previousChildAction.sa_flags & SA_SIGINFO) {
        if (previousChildAction.sa_sigaction) {
            previousChildAction.sa_sigaction(signal, info, context);
        }
    } else if (previousChildAction.sa_handler != SIG_DFL && previousChildAction.sa_handler != SIG_IGN) {
        previousChildAction.sa_handler(signal);
    }
    errno = savedErrno;
}

void installReaper() {
    if (reaperInstalled.exchange(true)) {
        return;
    }
    struct sigaction action {};
    action.sa_sigaction = onChildSignal;
    // SA_NOCLDSTOP keeps stopped or continued children from raising the signal; SA_RESTART lets
    // interrupted calls elsewhere resume instead of failing with EINTR.
    action.sa_flags = SA_SIGINFO | SA_RESTART | SA_NOCLDSTOP;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGCHLD, &action, &previousChildAction);
}

void rememberChild(pid_t pid) {
    for (auto& slot : children) {
        pid_t empty = 0;
        if (slot.compare_exchange_strong(empty, pid)) {
            return;
        }
    }
}

// Every slot holding the pid is cleared after another path has reaped it, so the handler never
// waits on an id the system may hand out again.
void forgetChild(pid_t pid) {
    for (auto& slot : children) {
        pid_t expected = pid;
        slot.compare_exchange_strong(expected, 0);
    }
}

// An empty name is not a number, and only digits count, so ".", ".." and "self" are rejected.
bool isNumber(const char* name) {
    if (!*name) {
        return false;
    }
    for (; *name; ++name) {
        if (*name < '0' || *name > '9') {
            return false;
        }
    }
    return true;
}

// Reads in chunks until read gives 0 or fails, since /proc files are produced as they are read. A
// file that cannot be opened gives an empty array, which callers take as no such process.
QByteArray readSmallFile(const QByteArray& path) {
    UniqueFd fd(::open(path.constData(), O_RDONLY | O_CLOEXEC));
    if (!fd.valid()) {
        return {};
    }
    QByteArray bytes;
    char buffer[4096];
    ssize_t got = 0;
    while ((got = ::read(fd.get(), buffer, sizeof buffer)) > 0) {
        bytes.append(buffer, got);
    }
    return bytes;
}

QByteArray procPath(Pid pid, const char* leaf) {
    return "/proc/" + QByteArray::number(pid) + '/' + leaf;
}

// Example: 1500 ms becomes 1 s and 500000000 ns. After an interruption nanosleep has written the
// time still left into delay, so only the rest is slept.
void sleepMs(int ms) {
    timespec delay{ms / 1000, (ms % 1000) * 1000000L};
    while (::nanosleep(&delay, &delay) != 0 && errno == EINTR) {
    }
}

// In the child between fork and exec: only async-signal-safe calls.
[[noreturn]] void execChild(const SpawnRequest& request, const char* program, char* const* argv,
                            char* const* envp, const char* directory, pid_t parent, int errorPipe, int input,
                            int output) {
    // Nothing reads this program's input for the child; a server's output goes to its log, so
    // that a reader of ours that has gone away cannot end it with SIGPIPE.
    if (input >= 0) {
        ::dup2(input, STDIN_FILENO);
    }
    if (output >= 0) {
        ::dup2(output, STDOUT_FILENO);
        ::dup2(output, STDERR_FILENO);
    }
    // Blocked signals stay blocked across exec and ignored ones stay ignored, so the mask is
    // emptied and these five go back to default; otherwise SIGTERM from stopping code could have
    // no effect.
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int signal : {SIGCHLD, SIGPIPE, SIGTERM, SIGINT, SIGHUP}) {
        ::signal(signal, SIG_DFL);
    }
    // A session of its own: a server that signals its whole process group on the way out (the web
    // server does) must not reach this program or the terminal it runs in.
    ::setsid();
    if (request.lifetime != ChildLifetime::Independent) {
        ::prctl(PR_SET_PDEATHSIG, request.lifetime == ChildLifetime::TiedToParent ? SIGTERM : SIGKILL);
        // If this program died before prctl took effect, no death signal would ever come; the
        // parent id then differs from the one read before fork, and the child ends itself.
        if (::getppid() != parent) {
            ::_exit(127);
        }
    }
    if (directory) {
        ::chdir(directory);
    }
    // No descriptor of ours leaks into the child except the standard three.
    ::syscall(SYS_close_range, 3U, ~0U, CLOSE_RANGE_CLOEXEC);
    ::execve(program, argv, envp);
    // Reached only when execve failed: errno goes down the pipe to Spawn. On success the
    // close-on-exec flag closes the write end, and Spawn reads end of file instead.
    const int error = errno;
    ::write(errorPipe, &error, sizeof error);
    ::_exit(127);
}

} // namespace

std::vector<Pid> ProcEntries() {
    std::vector<Pid> ids;
    DIR* proc = ::opendir("/proc");
    if (!proc) {
        return ids;
    }
    while (const dirent* entry = ::readdir(proc)) {
        if (isNumber(entry->d_name)) {
            ids.push_back(static_cast<Pid>(std::strtoul(entry->d_name, nullptr, 10)));
        }
    }
    ::closedir(proc);
    // readdir gives no defined order, hence the sort.
    std::sort(ids.begin(), ids.end());
    return ids;
}

std::optional<ProcStatus> ReadProcStatus(Pid pid) {
    const QByteArray text = readSmallFile(procPath(pid, "status"));
    if (text.isEmpty()) {
        return std::nullopt;
    }
    ProcStatus status;
    // A thread id can still be opened under /proc; its Tgid is the owning process's id, so such an
    // id gives nothing.
    bool isProcess = false;
    for (const QByteArray& line : text.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon < 0) {
            continue;
        }
        const QByteArray name = line.left(colon);
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (name == "State") {
            status.state = value.isEmpty() ? '?' : value.at(0);
        } else if (name == "Tgid") {
            isProcess = value.toUInt() == pid;
        } else if (name == "PPid") {
            status.parent = value.toUInt();
        }
    }
    return isProcess ? std::optional(status) : std::nullopt;
}

namespace {

// Field N (from 1) of /proc/<pid>/stat, read after the command name, which may hold blanks.
std::optional<std::uint64_t> readStatField(Pid pid, qsizetype field) {
    const QByteArray text = readSmallFile(procPath(pid, "stat"));
    // The last ')' is used because the command name may itself hold ')' and blanks; a missing file
    // has none and gives nothing.
    const qsizetype close = text.lastIndexOf(')');
    if (close < 0) {
        return std::nullopt;
    }
    // Fields after the command name start with the state (field 3).
    const QList<QByteArray> fields = text.mid(close + 2).split(' ');
    // Example: field 22 gives index 19 in the list that starts with the state, and field 6 gives
    // index 3.
    const qsizetype index = field - 3;
    bool ok = false;
    const std::uint64_t value = fields.size() > index ? fields[index].toULongLong(&ok) : 0;
    return ok ? std::optional(value) : std::nullopt;
}

} // namespace

std::optional<std::uint64_t> ReadStartTime(Pid pid) {
    // Start time in clock ticks since boot; with the id it names exactly one process.
    constexpr qsizetype StartTimeField = 22;
    return readStatField(pid, StartTimeField);
}

std::optional<Pid> ReadSessionId(Pid pid) {
    constexpr qsizetype SessionField = 6;
    const auto session = readStatField(pid, SessionField);
    return session ? std::optional(static_cast<Pid>(*session)) : std::nullopt;
}

QString ReadExeLink(Pid pid) {
    char buffer[4096];
    // readlink adds no null byte, so the returned size bounds the text; a failure gives an empty
    // string.
    const ssize_t size = ::readlink(procPath(pid, "exe").constData(), buffer, sizeof buffer - 1);
    return size > 0 ? QFile::decodeName(QByteArray(buffer, size)) : QString();
}

std::vector<std::uint64_t> ListeningSocketInodes(int port) {
    // Lines of "sl local_address rem_address st ... inode": the local address ends in ":PORT" in
    // hexadecimal, state 0A is LISTEN, and the inode is the tenth field.
    constexpr int LocalField = 1;
    constexpr int StateField = 3;
    constexpr int InodeField = 9;
    std::vector<std::uint64_t> inodes;
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        const QList<QByteArray> lines = readSmallFile(table).split('\n');
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QList<QByteArray> fields = lines[i].simplified().split(' ');
            if (fields.size() <= InodeField || fields[StateField] != "0A") {
                continue;
            }
            const QByteArray& local = fields[LocalField];
            bool ok = false;
            // Example: local address "0100007F:1F90" ends in hexadecimal 1F90, port 8080; ok rules
            // out text that did not parse.
            if (local.mid(local.lastIndexOf(':') + 1).toInt(&ok, 16) == port && ok) {
                inodes.push_back(fields[InodeField].toULongLong());
            }
        }
    }
    return inodes;
}

std::vector<std::uint64_t> SocketInodesOf(Pid pid) {
    std::vector<std::uint64_t> inodes;
    const QByteArray folder = procPath(pid, "fd");
    // The descriptor folder of another user's process normally cannot be opened, which gives an
    // empty list.
    DIR* fds = ::opendir(folder.constData());
    if (!fds) {
        return inodes;
    }
    static const QByteArray prefix("socket:[");
    while (const dirent* entry = ::readdir(fds)) {
        char target[64];
        // ".", ".." and a descriptor closed meanwhile fail readlinkat and give an empty link that
        // matches nothing. Example: "socket:[12345]" gives 12345.
        const ssize_t size = ::readlinkat(::dirfd(fds), entry->d_name, target, sizeof target - 1);
        const QByteArray link(target, size > 0 ? size : 0);
        if (link.startsWith(prefix) && link.endsWith(']')) {
            inodes.push_back(link.mid(prefix.size(), link.size() - prefix.size() - 1).toULongLong());
        }
    }
    ::closedir(fds);
    return inodes;
}

Pid Spawn(const SpawnRequest& request) {
    installReaper();
    const QByteArray program = QFile::encodeName(request.program);
    // argv and envp point into these stores; all are built before fork so the child only makes
    // async-signal-safe calls.
    std::vector<QByteArray> argStore{program};
    for (const QString& argument : request.arguments) {
        argStore.push_back(argument.toLocal8Bit());
    }
    std::vector<char*> argv;
    for (QByteArray& argument : argStore) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);

    std::vector<QByteArray> envStore;
    for (char** entry = environ; *entry; ++entry) {
        const QByteArray line(*entry);
        // The name keeps its '=', so "PATH=" does not match "PATHX=...". An inherited entry is
        // dropped when any requested entry starts with its name; requested entries are appended
        // after, in their own order.
        const QByteArray name = line.left(line.indexOf('=') + 1);
        const bool replaced = std::any_of(request.environmentSet.begin(), request.environmentSet.end(),
                                          [&](const QByteArray& set) { return set.startsWith(name); });
        if (!replaced) {
            envStore.push_back(line);
        }
    }
    envStore.insert(envStore.end(), request.environmentSet.begin(), request.environmentSet.end());
    std::vector<char*> envp;
    for (QByteArray& entry : envStore) {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);

    const QByteArray directory = QFile::encodeName(request.workingDirectory);
    int pipeEnds[2];
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) {
        return 0;
    }
    UniqueFd readEnd(pipeEnds[0]);
    UniqueFd writeEnd(pipeEnds[1]);
    UniqueFd input(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    UniqueFd output;
    if (!request.outputFile.isEmpty()) {
        output.reset(::open(QFile::encodeName(request.outputFile).constData(),
                            O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600));
    }
    // Read before fork for the child's check that this process is still its parent.
    const pid_t parent = ::getpid();
    const pid_t child = ::fork();
    if (child < 0) {
        return 0;
    }
    if (child == 0) {
        execChild(request, program.constData(), argv.data(), envp.data(),
                  directory.isEmpty() ? nullptr : directory.constData(), parent, writeEnd.get(), input.get(),
                  output.get());
    }
    // Recorded before the pipe is read, so the SIGCHLD handler can collect the child whenever it
    // ends.
    rememberChild(child);
    // The parent's write end must be closed first, or the read would never see end of file after a
    // successful exec.
    writeEnd.reset();
    int execError = 0;
    ssize_t got = 0;
    do {
        got = ::read(readEnd.get(), &execError, sizeof execError);
    } while (got < 0 && errno == EINTR);
    if (got > 0) {
        // The program could not be executed; the child has already ended.
        ::waitpid(child, nullptr, 0);
        forgetChild(child);
        return 0;
    }
    return static_cast<Pid>(child);
}

WaitOutcome WaitForChild(Pid pid, int limitMs) {
    const auto child = static_cast<pid_t>(pid);
    // Woken the moment the child ends; without a pidfd (an old kernel), looked at with growing
    // pauses.
    const UniqueFd handle(static_cast<int>(::syscall(SYS_pidfd_open, child, 0)));
    const auto started = std::chrono::steady_clock::now();
    auto waitedMs = [&started] {
        return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                    std::chrono::steady_clock::now() - started)
                                    .count());
    };
    // Example without a pidfd: pauses of 1, 2, 4, 8, 16 and 32 ms, then 50 ms each.
    int step = 1;
    for (;;) {
        const pid_t done = ::waitpid(child, nullptr, WNOHANG);
        if (done == child || (done < 0 && errno == ECHILD)) {
            forgetChild(child);
            return WaitOutcome::Ended;
        }
        const int waited = waitedMs();
        if (limitMs >= 0 && waited >= limitMs) {
            return WaitOutcome::TimedOut;
        }
        // The pidfd turns readable when the child ends; poll gets the time still left, or -1 to
        // wait without limit.
        if (handle.valid()) {
            pollfd end{handle.get(), POLLIN, 0};
            ::poll(&end, 1, limitMs < 0 ? -1 : limitMs - waited); // an interruption looks again
        } else {
            sleepMs(step);
            step = std::min(step * 2, 50);
        }
    }
}

bool SendKill(Pid pid) {
    // An id above INT32_MAX would become a negative pid_t, and kill with a negative or zero pid
    // signals a whole process group, so both are refused.
    if (pid == 0 || pid > Pid(INT32_MAX) || ::kill(static_cast<pid_t>(pid), SIGKILL) != 0) {
        return false;
    }
    // A child of ours is collected at once rather than left as a zombie.
    for (int i = 0; i < 100; ++i) {
        const pid_t done = ::waitpid(static_cast<pid_t>(pid), nullptr, WNOHANG);
        // Any non-zero result ends the loop: the child was collected, or waitpid failed because
        // the process is not our child.
        if (done != 0) {
            break;
        }
        sleepMs(1);
    }
    forgetChild(static_cast<pid_t>(pid));
    return true;
}

bool SendSignal(Pid pid, int signal) {
    return pid != 0 && pid <= Pid(INT32_MAX) && ::kill(static_cast<pid_t>(pid), signal) == 0;
}

bool WaitForExit(Pid pid, int limitMs) {
    // waited counts 10 ms per round instead of measuring time. Example: a limit of 25 looks at 0,
    // 10, 20 and 30, giving false on the fourth look.
    for (int waited = 0;; waited += 10) {
        const pid_t done = ::waitpid(static_cast<pid_t>(pid), nullptr, WNOHANG);
        if (done == static_cast<pid_t>(pid)) {
            forgetChild(static_cast<pid_t>(pid));
            return true;
        }
        const auto status = ReadProcStatus(pid);
        // For a process that is not our child waitpid fails, and a missing status or a zombie or
        // dead state means it has gone; for our child done stays 0 while it runs.
        if (!status || status->state == 'Z' || status->state == 'X') {
            if (done != 0) { // not our child: nothing to reap
                return true;
            }
        }
        if (waited >= limitMs) {
            return false;
        }
        sleepMs(10);
    }
}

void ReapChildren() {
    reapFromSlots();
}

} // namespace vantrel::platform
