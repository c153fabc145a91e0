/*
 * Tests two browser helpers. ChooseBrowser reads Browser.ini in the given bin folder, fills the
 * {bin} and {url} placeholders in any letter case, and reports an external browser only when the
 * named program exists. TBrowserAnnouncements listens on a local socket under XDG_RUNTIME_DIR and
 * passes each numeric process id it receives to its callback. That socket must refuse other users.
 */
#include "server/browser_announcements.h"
#include "server/external_browser.h"
#include "server/instance_lock.h"
#include "test_paths.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace vantrel;

namespace {

TEST(ExternalBrowser, BrowserIniNamesTheProgramAndItsParameters) {
    QTemporaryDir bin;
    const QString browser = bin.filePath("browser");
    ASSERT_TRUE(test::WriteAll(browser, "#!/bin/sh\n"));
    // The program file exists, but without Browser.ini the choice is still not external.
    EXPECT_FALSE(ChooseBrowser(bin.path(), "http://127.0.0.1:8080").IsExternal()); // no Browser.ini

    // {BIN}, {bin} and {Url} in mixed case show that placeholder matching ignores case.
    test::WriteAll(bin.filePath("Browser.ini"),
                   "[Browser]\r\nBrowserPath={BIN}/browser\r\nParameters=--app={Url} --data {bin}/profile\r\n");
    BrowserChoice choice = ChooseBrowser(bin.path(), "http://127.0.0.1:8080");
    EXPECT_TRUE(choice.IsExternal());
    EXPECT_EQ(choice.Exe, browser);
    EXPECT_EQ(choice.Params, "--app=http://127.0.0.1:8080 --data " + bin.path() + "/profile");
    EXPECT_EQ(choice.IniFile, bin.filePath("Browser.ini"));

    // A BrowserPath that names no file falls back to a choice that is not external.
    test::WriteAll(bin.filePath("Browser.ini"), "[Browser]\r\nBrowserPath={bin}/no-such-browser\r\n");
    EXPECT_FALSE(ChooseBrowser(bin.path(), "http://127.0.0.1:8080").IsExternal());
}

class Announcements : public testing::Test {
protected:
    void SetUp() override {
        // Puts the socket under a temporary runtime folder, so every test gets its own path.
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
        test::WriteAll(browser, "browser");
    }
    void TearDown() override { qunsetenv("XDG_RUNTIME_DIR"); }

    // Pumps Qt events for up to five seconds until the condition holds, then returns its final
    // value.
    bool waitFor(const std::function<bool()>& condition) {
        QElapsedTimer timer;
        timer.start();
        while (!condition() && timer.elapsed() < 5000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return condition();
    }

    // argc and argv are members declared before app, so they are built first and outlive the
    // QCoreApplication that keeps references to them.
    int argc = 1;
    char name[16] = "announcements";
    char* argv[2] = {name, nullptr};
    QCoreApplication app{argc, argv};
    QTemporaryDir runtime;
    QTemporaryDir bin;
    // Declared after bin, so bin's path exists when this initialiser runs.
    QString browser = bin.filePath("browser");
};

TEST_F(Announcements, AProcessOfThisUserReportsTheBrowsersId) {
    QList<TSysKit::ProcessId> reported;
    TBrowserAnnouncements announcements(browser, [&reported](TSysKit::ProcessId id) { reported.append(id); });
    const QString path = TBrowserAnnouncements::SocketPath(browser);
    EXPECT_TRUE(path.startsWith(runtime.path() + "/"));
    struct stat status {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &status), 0);
    // No group or other permission bits may be set on the socket file.
    EXPECT_EQ(status.st_mode & 077, 0u) << "others may reach the socket";

    // The text that is no number is dropped, and ids are accepted with or without a trailing
    // newline, so only 4321 and 77 arrive.
    for (const QByteArray& message : {QByteArray("not a number\n"), QByteArray("4321\n"), QByteArray("77")}) {
        QLocalSocket client;
        client.connectToServer(path);
        ASSERT_TRUE(client.waitForConnected(3000));
        client.write(message);
        client.flush();
        client.disconnectFromServer();
        QElapsedTimer settle;
        settle.start();
        // Gives the server time to read and report each message before the next client connects.
        while (settle.elapsed() < 300) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
    }
    EXPECT_EQ(reported, QList<TSysKit::ProcessId>({4321, 77}));
}

TEST_F(Announcements, AnotherUserCannotReport) {
    ASSERT_EQ(::geteuid(), 0u) << "the test takes another user's identity, which needs root";
    ::chmod(QFile::encodeName(runtime.path()).constData(), 0755); // only the socket's own rights stand
    QList<TSysKit::ProcessId> reported;
    TBrowserAnnouncements announcements(browser, [&reported](TSysKit::ProcessId id) { reported.append(id); });
    QProcess other;
    // setpriv runs Python as uid and gid 65534 with no supplementary groups, so only the socket's
    // "others" rights apply.
    other.start("setpriv", {"--reuid=65534", "--regid=65534", "--clear-groups", "/usr/bin/python3", "-c",
                            "import socket, sys\n"
                            "s = socket.socket(socket.AF_UNIX)\n"
                            "s.connect(sys.argv[1])\n"
                            "s.sendall(b'1234\\n')\n",
                            TBrowserAnnouncements::SocketPath(browser)});
    ASSERT_TRUE(other.waitForStarted());
    ASSERT_TRUE(waitFor([&other] { return other.state() == QProcess::NotRunning; }));
    EXPECT_NE(other.exitCode(), 0);
    // Python's connect raises PermissionError, which ends the script with a nonzero status.
    EXPECT_TRUE(other.readAllStandardError().contains("PermissionError"));
    EXPECT_TRUE(reported.isEmpty());
}

} // namespace
