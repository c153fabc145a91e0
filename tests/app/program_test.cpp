#include "app_folder.h"
#include "config/directories.h"
#include "http_client.h"
#include "program_resources.h"
#include "server/ports.h"
#include "server/process_control.h"
#include "test_paths.h"

#include <QProcess>
#include <QRegularExpression>
#include <QThread>

#include <csignal>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace vantrel;
using test::AppFolder;

namespace {

// The program of a demo folder, started as a user starts it: it relaunches itself, and the
// relaunched process runs the window and the servers.
class Program {
public:
    explicit Program(const AppFolder& app) : app_(app) {
        QProcess start;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove("VANTREL_SHOW_STATE");
        if (::geteuid() == 0) {
            environment.insert("QTWEBENGINE_DISABLE_SANDBOX",
                               "1"); // the web view refuses its sandbox as root
        }
        start.setProcessEnvironment(environment);
        start.start(app.runme(), {});
        EXPECT_TRUE(start.waitForFinished(10000));
        EXPECT_EQ(start.exitCode(), 0) << start.readAllStandardError().toStdString();
        for (int i = 0; i < 600 && (!id || !port); ++i) {
            QThread::msleep(100);
            id = windowProcess();
            port = servingPort();
        }
    }

    // Whatever a failed test left running goes.
    ~Program() {
        if (id && TSysKit::ProcessExists(id)) {
            ::kill(static_cast<pid_t>(id), SIGTERM);
            allEnded();
        }
    }

    // Waits until no process of the folder is left.
    bool allEnded(int seconds = 20) const {
        for (int i = 0; i < seconds * 10; ++i) {
            if (test::CountProcessesBelow(app_.dir()) == 0) {
                return true;
            }
            QThread::msleep(100);
        }
        return false;
    }

    TSysKit::ProcessId id = 0;
    int port = 0;

private:
    TSysKit::ProcessId windowProcess() const {
        for (const auto candidate : TSysKit::FindProcessesByPath(app_.runme())) {
            const QByteArray environ = test::ReadAll(QString("/proc/%1/environ").arg(candidate));
            if (environ.contains("VANTREL_SHOW_STATE=6001")) {
                return candidate;
            }
        }
        return 0;
    }

    int servingPort() const {
        const QByteArray conf = test::ReadAll(TSysKit::WorkDirOf(app_.runme()) + "/httpd.conf");
        const auto match = QRegularExpression("Listen 127\\.0\\.0\\.1:(\\d+)").match(QString::fromUtf8(conf));
        const int found = match.hasMatch() ? match.captured(1).toInt() : 0;
        return found && TSysKit::AcceptsConnections(found) &&
                       test::HttpRequest(found, "/guestbook.php").body.contains("MariaDB")
                   ? found
                   : 0;
    }

    const AppFolder& app_;
};

TEST(Program, TerminationSignalsEndEveryServer) {
    AppFolder app;
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        Program program(app);
        ASSERT_NE(program.id, 0u);
        ASSERT_NE(program.port, 0) << "signal " << signal;
        EXPECT_GE(test::CountProcessesBelow(app.dir()), 4); // the program, the database, the web server
        ::kill(static_cast<pid_t>(program.id), signal);
        EXPECT_TRUE(program.allEnded()) << "signal " << signal;
    }
}

TEST(Program, ClosingTheWindowEndsEveryServer) {
    AppFolder app;
    Program program(app);
    ASSERT_NE(program.port, 0);
    // The window shows once the servers serve; ask until it is there.
    int asked = 1;
    QByteArray errors;
    for (int attempt = 0; attempt < 50 && asked != 0; ++attempt) {
        QProcess close;
        close.start(QStringLiteral(VANTREL_SOURCE_DIR "/tests/support/close-window.py"),
                    {QString::number(program.id)});
        ASSERT_TRUE(close.waitForFinished(10000));
        asked = close.exitCode();
        errors = close.readAllStandardError();
        if (asked != 0) {
            QThread::msleep(200);
        }
    }
    ASSERT_EQ(asked, 0) << errors.toStdString();
    EXPECT_TRUE(program.allEnded());
}

// Killed outright, the program cannot end its servers; they end by themselves, the database
// server cleanly, so that what was written is there at the next start.
TEST(Program, ServersOfAKilledProgramEndAndKeepTheirData) {
    AppFolder app;
    {
        Program program(app);
        ASSERT_NE(program.port, 0);
        EXPECT_EQ(
            test::HttpRequest(program.port, "/guestbook.php", "name=Kim&message=Written+before+the+kill")
                .status,
            303);
        ::kill(static_cast<pid_t>(program.id), SIGKILL);
        ASSERT_TRUE(program.allEnded());
    }
    Program again(app);
    ASSERT_NE(again.port, 0);
    EXPECT_TRUE(test::HttpRequest(again.port, "/guestbook.php").body.contains("Written before the kill"));
    ::kill(static_cast<pid_t>(again.id), SIGTERM);
    EXPECT_TRUE(again.allEnded());
}

// The program of the folder, built again with other settings in its RES_CONFIG_INI.
void setProgramSettings(const AppFolder& app, const QByteArray& config) {
    test::WriteAll(app.home() + "/config.ini", config);
    ASSERT_TRUE(test::RepackProgramResources(app.runme(), app.home(), {{"RES_CONFIG_INI", app.home() + "/config.ini"}}));
}

QString xdotool(const QStringList& arguments) {
    QProcess run;
    run.start("xdotool", arguments);
    run.waitForFinished(10000);
    return QString::fromUtf8(run.readAllStandardOutput()).trimmed();
}

// The window options of the settings: title, toolbar and status bar off, full screen.
TEST(Program, WindowOptionsComeFromTheProgramsOwnSettings) {
    AppFolder app;
    setProgramSettings(app, "[INI]\r\ntitle=\"  My Product \"\r\ntoolbar=0\r\nstatusbar=0\r\ntrayicon=0\r\n"
                            "fullscreen=1\r\nip=127.0.0.1\r\nport=8080\r\nbrand=1\r\n");
    Program program(app);
    ASSERT_NE(program.port, 0);
    QString window;
    for (int i = 0; i < 100 && window.isEmpty(); ++i) {
        QThread::msleep(100);
        window =
            xdotool({"search", "--onlyvisible", "--pid", QString::number(program.id), "--name", "My Product"})
                .section('\n', 0, 0);
    }
    ASSERT_FALSE(window.isEmpty());
    QString caption;
    for (int i = 0; i < 100 && caption != "Welcome - My Product"; ++i) {
        QThread::msleep(100);
        caption = xdotool({"getwindowname", window});
    }
    EXPECT_EQ(caption, "Welcome - My Product");
    const QString geometry = xdotool({"getwindowgeometry", window});
    const QString screen = xdotool({"getdisplaygeometry"}).replace(' ', 'x');
    EXPECT_TRUE(geometry.contains("Geometry: " + screen))
        << geometry.toStdString() << " on " << screen.toStdString();
    ::kill(static_cast<pid_t>(program.id), SIGTERM);
    EXPECT_TRUE(program.allEnded());
}

} // namespace
