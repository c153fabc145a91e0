/*
 * Starts the test application through runme, finds the window process by a marker in its
 * environment and can wait until the web server answers on the port named in httpd.conf. The
 * destructor sends SIGTERM to that process and waits until no process runs from the app folder.
 * waitUntil is a general poller.
 */
#include "running_program.h"

#include "config/directories.h"
#include "http_client.h"
#include "server/ports.h"
#include "server/proc_linux.h"
#include "test_paths.h"

#include <QProcess>
#include <QRegularExpression>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <unistd.h>

namespace vantrel::test {

// runme must exit within 10 s with code 0. The loop then polls up to 600 times until the window
// process is found and, if asked, a serving port: every 100 ms when waiting for serving (60 s at
// most), otherwise every 10 ms (6 s at most).
Program::Program(const AppFolder& app, int showState, bool untilServing) : app_(app), showState_(showState) {
    QProcess start;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("VANTREL_SHOW_STATE", QString::number(showState));
    if (::geteuid() == 0) {
        environment.insert("QTWEBENGINE_DISABLE_SANDBOX",
                           "1"); // the web view refuses its sandbox as root
    }
    start.setProcessEnvironment(environment);
    start.start(app.runme(), {});
    EXPECT_TRUE(start.waitForFinished(10000));
    EXPECT_EQ(start.exitCode(), 0) << start.readAllStandardError().toStdString();
    for (int i = 0; i < 600 && (!id || (untilServing && !port)); ++i) {
        QThread::msleep(untilServing ? 100 : 10);
        id = windowProcess();
        port = untilServing ? servingPort() : 0;
    }
}

Program::~Program() {
    // Only a process that was found and still exists is signalled; allEnded then waits for the
    // rest of the installation's processes to go.
    if (id && TSysKit::ProcessExists(id)) {
        ::kill(static_cast<pid_t>(id), SIGTERM);
        allEnded();
    }
}

bool Program::allEnded(int seconds) const {
    for (int i = 0; i < seconds * 10; ++i) {
        if (CountProcessesBelow(app_.dir()) == 0) {
            return true;
        }
        QThread::msleep(100);
    }
    return false;
}

int Program::windowProxyPort() const {
    // Matches the listening loopback lines of /proc/net/tcp against the window process's socket
    // inodes. The port is the hex after the address; for example, "0100007F:1F90" gives 8080.
    const std::vector<std::uint64_t> own = platform::SocketInodesOf(static_cast<platform::Pid>(id));
    // "sl local_address rem_address st ... inode": listening (0A) on 127.0.0.1 (0100007F).
    for (const QByteArray& line : ReadAll("/proc/net/tcp").split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 10 || fields[3] != "0A" || !fields[1].startsWith("0100007F:")) {
            continue;
        }
        if (std::find(own.begin(), own.end(), fields[9].toULongLong()) != own.end()) {
            return fields[1].mid(9).toInt(nullptr, 16);
        }
    }
    return 0;
}

QByteArray Program::key() const {
    return SiteKeyIn(TSysKit::WorkDirOf(app_.runme()));
}

TSysKit::ProcessId Program::windowProcess() const {
    for (const auto candidate : TSysKit::FindProcessesByPath(app_.runme())) {
        const QByteArray environ = ReadAll(QString("/proc/%1/environ").arg(candidate));
        // The trailing NUL ties the match to the end of the value, so the marker for one show
        // state cannot match a longer number.
        if (environ.contains("VANTREL_SHOW_STATE=" + QByteArray::number(6000 + showState_) + '\0')) {
            return candidate;
        }
    }
    return 0;
}

int Program::servingPort() const {
    const QByteArray conf = ReadAll(TSysKit::WorkDirOf(app_.runme()) + "/httpd.conf");
    const auto match = QRegularExpression("Listen 127\\.0\\.0\\.1:(\\d+)").match(QString::fromUtf8(conf));
    const int found = match.hasMatch() ? match.captured(1).toInt() : 0;
    return found && TSysKit::AcceptsConnections(found) &&
                   HttpRequest(found, "/guestbook.php", {}, key()).body.contains("MariaDB")
               ? found
               : 0;
}

bool waitUntil(const std::function<bool()>& condition, int seconds) {
    for (int i = 0; i < seconds * 10; ++i) {
        if (condition()) {
            return true;
        }
        QThread::msleep(100);
    }
    // A last check after the final sleep, so a condition met during that sleep still counts.
    return condition();
}

} // namespace vantrel::test
