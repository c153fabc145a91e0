#include "app_folder.h"
#include "brand/rebrand_build.h"
#include "config/directories.h"
#include "config/environment.h"
#include "config/file_ops.h"
#include "config/unique_fd.h"
#include "server/browser_announcements.h"
#include "http_client.h"
#include "listening_socket.h"
#include "program_resources.h"
#include "running_program.h"
#include "server/ports.h"
#include "server/process_control.h"
#include "test_paths.h"

#include <QColor>
#include <QDir>
#include <QImage>
#include <QLocalSocket>
#include <QProcess>
#include <QRegularExpression>
#include <QUrl>
#include <QThread>

#include <csignal>
#include <memory>
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace vantrel;
using test::AppFolder;
using test::Program;
using test::waitUntil;

namespace {

// The splash process of the program, 0 when there is none.
TSysKit::ProcessId splashProcess(const QString& program) {
    for (const auto id : TSysKit::FindProcessesByPath(program)) {
        if (test::ReadAll(QString("/proc/%1/cmdline").arg(id)).split('\0').value(1) == "splash") {
            return id;
        }
    }
    return 0;
}

TSysKit::ProcessId splashProcess(const AppFolder& app) {
    return splashProcess(app.runme());
}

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
            test::HttpRequest(program.port, "/guestbook.php", "name=Kim&message=Written+before+the+kill", program.key())
                .status,
            303);
        ::kill(static_cast<pid_t>(program.id), SIGKILL);
        ASSERT_TRUE(program.allEnded());
    }
    Program again(app);
    ASSERT_NE(again.port, 0);
    EXPECT_TRUE(test::HttpRequest(again.port, "/guestbook.php", {}, again.key()).body.contains("Written before the kill"));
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

// A page that loads at once has loaded before the window is first shown: the window appears with
// the site, and the splash stays until it does.
TEST(Program, TheWindowAppearsWithTheSite) {
    AppFolder app;
    Program program(app, 1, false);
    ASSERT_NE(program.id, 0u);
    QString firstTitle;
    bool splashSeen = false, splashWentFirst = false;
    for (int i = 0; i < 3000 && firstTitle.isEmpty(); ++i) {
        const bool splash = splashProcess(app) != 0;
        const QString window =
            xdotool({"search", "--onlyvisible", "--pid", QString::number(program.id)}).section('\n', 0, 0);
        if (!window.isEmpty()) {
            firstTitle = xdotool({"getwindowname", window});
        }
        splashWentFirst = splashWentFirst || (splashSeen && !splash && window.isEmpty());
        splashSeen = splashSeen || splash;
        QThread::msleep(5);
    }
    EXPECT_EQ(firstTitle, "Welcome - Vantrel");
    EXPECT_FALSE(splashWentFirst);
    ::kill(static_cast<pid_t>(program.id), SIGTERM);
    EXPECT_TRUE(program.allEnded());
}

// With the engine's GPU use switched off, the window draws the page without OpenGL: no OpenGL
// driver is loaded, the site's blue header is on the screen, and the servers' environment does not
// carry the setting that kept OpenGL away.
TEST(Program, WithoutTheGpuTheWindowShowsThePageWithoutOpenGl) {
    const TemporaryVariable switches("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
    AppFolder app;
    Program program(app);
    ASSERT_NE(program.id, 0u);
    QString window;
    ASSERT_TRUE(waitUntil(
        [&] {
            window = xdotool({"search", "--onlyvisible", "--pid", QString::number(program.id), "--name", "Welcome"});
            return !window.isEmpty();
        },
        60));
    QImage shot;
    ASSERT_TRUE(waitUntil(
        [&] {
            QProcess grab;
            grab.start("import", {"-window", window.section('\n', 0, 0), "png:-"});
            grab.waitForFinished(10000);
            shot = QImage::fromData(grab.readAllStandardOutput(), "PNG");
            qint64 blue = 0;
            for (int y = 0; y < shot.height(); y += 4) {
                for (int x = 0; x < shot.width(); x += 4) {
                    const QColor pixel = shot.pixelColor(x, y);
                    blue += pixel.blue() > 120 && pixel.red() < 60;
                }
            }
            return blue * 16 > static_cast<qint64>(shot.width()) * shot.height() / 20; // the header: over 5 %
        },
        20))
        << "size of the last picture: " << shot.width() << "x" << shot.height();
    const QByteArray maps = test::ReadAll(QString("/proc/%1/maps").arg(program.id));
    EXPECT_FALSE(maps.contains("libGLX_mesa") || maps.contains("_dri.so") || maps.contains("libEGL_mesa"));
    for (const auto id : TSysKit::ListDescendants(program.id)) {
        EXPECT_FALSE(test::ReadAll(QString("/proc/%1/environ").arg(id)).contains("QT_XCB_GL_INTEGRATION"));
    }
    ::kill(static_cast<pid_t>(program.id), SIGTERM);
    EXPECT_TRUE(program.allEnded());
}

// A port that is no number: the error, met while the servers started before the window existed,
// is shown by the window's start-up in its box; the splash has gone and no web server runs.
TEST(Program, APortThatIsNoNumberIsReportedByTheWindow) {
    AppFolder app;
    setProgramSettings(app, "[INI]\r\ntitle=\r\nip=127.0.0.1\r\nport=eighty\r\n");
    Program program(app, 1, false);
    ASSERT_NE(program.id, 0u);
    QString box;
    EXPECT_TRUE(waitUntil([&] {
        box = xdotool({"search", "--onlyvisible", "--pid", QString::number(program.id), "--name", "^Error$"});
        return !box.isEmpty();
    }, 20));
    EXPECT_EQ(xdotool({"getwindowname", box.section('\n', 0, 0)}), "Error");
    EXPECT_TRUE(TSysKit::FindProcessesByPath(app.dir() + "/bin/apache/apache").isEmpty());
    EXPECT_EQ(TSysKit::FindProcessesByPath(app.runme()), TSysKit::TCardinalArray{program.id}) << "the splash has gone";
    ::kill(static_cast<pid_t>(program.id), SIGTERM);
    EXPECT_TRUE(program.allEnded());
}

// The visible windows of a process, as "WIDTHxHEIGHT" each.
QStringList visibleWindowSizes(TSysKit::ProcessId id) {
    QStringList sizes;
    const QString windows = xdotool({"search", "--onlyvisible", "--pid", QString::number(id)});
    for (const QString& window : windows.split('\n', Qt::SkipEmptyParts)) {
        const auto match = QRegularExpression("Geometry: (\\d+x\\d+)").match(xdotool({"getwindowgeometry", window}));
        if (match.hasMatch()) {
            sizes.append(match.captured(1));
        }
    }
    return sizes;
}

// The address an external browser gets: the program's one-time way in on another loopback port,
// never the site's key.
bool isOneTimeAddress(const QString& address, int sitePort) {
    const QUrl url(address);
    return url.scheme() == "http" && url.host() == "127.0.0.1" && url.port() > 0 && url.port() != sitePort &&
           QRegularExpression("^/[0-9a-f]{64}$").match(url.path()).hasMatch();
}

// Browser.ini names a browser that follows the one-time address as browsers do: it lands on the
// site with the key's cookie and keeps it for the site's next pages.
TEST(Program, ExternalBrowserEntersTheGuardedSiteWithItsCookie) {
    AppFolder app;
    const QString record = app.home() + "/pages.txt";
    test::WriteAll(app.dir() + "/bin/fetch",
                   "#!/usr/bin/python3\nimport sys, urllib.request, http.cookiejar, time\n"
                   "opener = urllib.request.build_opener(urllib.request.HTTPCookieProcessor(http.cookiejar.CookieJar()))\n"
                   "first = opener.open(sys.argv[1])\n"
                   "second = opener.open(first.geturl() + 'guestbook.php')\n"
                   "open('" + record.toUtf8() + "', 'w').write('%s %d\\n%s %d\\n' % (first.geturl(), first.status, second.geturl(), second.status))\n"
                   "time.sleep(3)\n");
    QFile::setPermissions(app.dir() + "/bin/fetch", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    test::WriteAll(app.dir() + "/bin/Browser.ini", "[Browser]\r\nBrowserPath={bin}/fetch\r\nParameters={url}\r\n");
    Program program(app);
    ASSERT_NE(program.port, 0);
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(record); }, 30));
    const QString site = QString("http://127.0.0.1:%1/").arg(program.port);
    EXPECT_EQ(QString::fromUtf8(test::ReadAll(record)), site + " 200\n" + site + "guestbook.php 200\n");
    EXPECT_TRUE(program.allEnded(30));
}

// Browser.ini names a real program: it gets the site, the window never shows, and the program
// ends with every server once the browser is gone for good, not while it restarts.
TEST(Program, ExternalBrowserShowsTheSiteAndTheProgramEndsWithIt) {
    AppFolder app;
    const QString browser = app.dir() + "/bin/browser";
    ASSERT_TRUE(QFile::copy(test::TestChildExe(), browser));
    const QString record = app.home() + "/browser.txt";
    test::WriteAll(app.dir() + "/bin/Browser.ini", "[Browser]\r\nBrowserPath={BIN}/browser\r\nParameters=browse \"" +
                                                       record.toUtf8() + "\" 4000 {url}\r\nSplashTime=5\r\n");
    // A helper announces this process as the one that really shows the site.
    QProcess shown;
    shown.start(test::TestChildExe(), {"sleep", "120000"});
    ASSERT_TRUE(shown.waitForStarted());

    Program program(app);
    ASSERT_NE(program.port, 0);
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(record); }, 30));
    EXPECT_NE(splashProcess(app), 0u) << "the splash stays for SplashTime seconds" ;
    QThread::msleep(200);
    const QStringList lines = QString::fromUtf8(test::ReadAll(record)).split('\n');
    EXPECT_EQ(lines.value(0), "3"); // maximised
    EXPECT_TRUE(isOneTimeAddress(lines.value(2), program.port)) << lines.value(2).toStdString();

    QLocalSocket announce;
    announce.connectToServer(TBrowserAnnouncements::SocketPath(browser));
    ASSERT_TRUE(announce.waitForConnected(5000));
    announce.write(QByteArray::number(shown.processId()) + "\n");
    announce.waitForBytesWritten(5000);
    announce.disconnectFromServer();

    EXPECT_TRUE(waitUntil([&] { return splashProcess(app) == 0; }, 10));
    EXPECT_TRUE(visibleWindowSizes(program.id).isEmpty());

    // The browser ends and starts again within a second: the program keeps running.
    for (int i = 0; i < 1000 && !TSysKit::FindProcessesByPath(browser).isEmpty(); ++i) {
        QThread::msleep(20);
    }
    ASSERT_TRUE(QProcess::startDetached(browser, {"sleep", "3000"}));
    QThread::msleep(2000);
    EXPECT_TRUE(TSysKit::ProcessExists(program.id));

    EXPECT_TRUE(program.allEnded(30));
    EXPECT_TRUE(shown.waitForFinished(5000)) << "the announced browser process outlived the program";
    EXPECT_FALSE(QFile::exists(TBrowserAnnouncements::SocketPath(browser))) << "the announcement socket stayed";
}

// Browser.ini names a launcher script that starts a helper and execs the real browser: the
// browser is recognised by what was started, the splash goes at once, and the shutdown also ends
// the helper, whose parent has gone.
TEST(Program, BrowserStartedThroughALauncherScriptIsRecognised) {
    AppFolder app;
    const QString record = app.home() + "/browser.txt";
    const QString helper = app.home() + "/helper.pid";
    test::WriteAll(app.dir() + "/bin/launcher",
                   "#!/bin/sh\n\"" + test::TestChildExe().toUtf8() + "\" sleep 120000 &\necho $! > \"" +
                       helper.toUtf8() + "\"\nexec \"" + test::TestChildExe().toUtf8() + "\" browse \"" +
                       record.toUtf8() + "\" 120000 \"$@\"\n");
    QFile::setPermissions(app.dir() + "/bin/launcher", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    test::WriteAll(app.dir() + "/bin/Browser.ini",
                   "[Browser]\r\nBrowserPath={bin}/launcher\r\nParameters={url}\r\nSplashTime=0\r\n");
    Program program(app);
    ASSERT_NE(program.port, 0);
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(record) && QFile::exists(helper); }, 30));
    EXPECT_TRUE(waitUntil([&] { return splashProcess(app) == 0; }, 15)) << "the browser was not recognised";
    EXPECT_TRUE(TSysKit::ProcessExists(program.id));
    const auto helperId = static_cast<pid_t>(test::ReadAll(helper).trimmed().toInt());
    ASSERT_GT(helperId, 0);
    ::kill(static_cast<pid_t>(program.id), SIGTERM);
    EXPECT_TRUE(program.allEnded());
    EXPECT_TRUE(waitUntil([&] { return ::kill(helperId, 0) != 0; }, 10)) << "the launcher's helper outlived the program";
}

// An editor's byte-order mark before "[Browser]" does not hide the section.
TEST(Program, BrowserIniWithAByteOrderMarkHandsTheSiteOver) {
    AppFolder app;
    ASSERT_TRUE(QFile::copy(test::TestChildExe(), app.dir() + "/bin/browser"));
    const QString record = app.home() + "/browser.txt";
    test::WriteAll(app.dir() + "/bin/Browser.ini", "\xEF\xBB\xBF[Browser]\nBrowserPath={bin}/browser\nParameters=browse \"" +
                                                       record.toUtf8() + "\" 1000 {url}\nSplashTime=0\n");
    Program program(app);
    ASSERT_NE(program.port, 0);
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(record); }, 30));
    QThread::msleep(200);
    EXPECT_TRUE(isOneTimeAddress(QString::fromUtf8(test::ReadAll(record)).split('\n').value(2), program.port));
    EXPECT_TRUE(visibleWindowSizes(program.id).isEmpty());
    EXPECT_TRUE(program.allEnded(30));
}

// The site's home page redirects to another address (another loopback address stands in for the
// internet): the desktop's browser (the program that BROWSER names) gets it once and the program
// sends it nothing; with AllowExternalPages=1 the window loads it.
TEST(Program, AnotherSitesAddressGoesToTheUsersBrowser) {
    for (const bool allowed : {false, true}) {
        AppFolder app;
        // Connections are taken by the kernel and counted when accepted.
        UniqueFd other(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
        sockaddr_in where{};
        where.sin_family = AF_INET;
        where.sin_addr.s_addr = htonl(0x7f000002);
        socklen_t size = sizeof where;
        ASSERT_EQ(::bind(other.get(), reinterpret_cast<sockaddr*>(&where), sizeof where), 0);
        ASSERT_EQ(::listen(other.get(), 16), 0);
        ::getsockname(other.get(), reinterpret_cast<sockaddr*>(&where), &size);
        int connections = 0;
        auto accepted = [&] {
            for (int fd; (fd = ::accept4(other.get(), nullptr, nullptr, SOCK_CLOEXEC)) >= 0;) {
                ++connections;
                ::close(fd);
            }
            return connections;
        };
        const QString elsewhere = QString("http://127.0.0.2:%1/news").arg(ntohs(where.sin_port));
        test::WriteAll(app.dir() + "/www/index.php", "<?php header('Location: " + elsewhere.toUtf8() + "');");
        if (allowed) {
            test::WriteAll(app.dir() + "/bin/Browser.ini", "[Other]\r\nAllowExternalPages=1\r\n");
        }
        const QString opened = app.home() + "/opened.txt";
        const QString browser = app.home() + "/browser";
        test::WriteAll(browser, "#!/bin/sh\necho \"$1\" >> \"" + opened.toUtf8() + "\"\n");
        QFile::setPermissions(browser, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("BROWSER", QFile::encodeName(browser));
        Program program(app);
        qunsetenv("BROWSER");
        ASSERT_NE(program.port, 0);
        waitUntil([&] { return allowed ? accepted() > 0 : QFile::exists(opened); }, 20);
        QThread::msleep(1000);
        accepted();
        if (allowed) {
            EXPECT_GT(connections, 0) << "the window did not load the other address";
            EXPECT_FALSE(QFile::exists(opened));
        } else {
            EXPECT_EQ(test::ReadAll(opened), elsewhere.toUtf8() + "\n");
            EXPECT_EQ(connections, 0) << "the program reached the other site";
        }
        ::kill(static_cast<pid_t>(program.id), SIGTERM);
        EXPECT_TRUE(program.allEnded());
    }
}

// The window reaches the site at its configured port also when another program holds that port
// and the server moves on: the site sees the address it knows, and what the window stored for the
// site (local storage, cookies) in one run is there in the next.
TEST(Program, TheWindowKeepsTheSitesAddressWhenItsPortIsTaken) {
    AppFolder app;
    const QString report = app.dir() + "/report.txt";
    test::WriteAll(app.dir() + "/www/index.php", R"(<?php
if (isset($_GET['report'])) {
    file_put_contents(__DIR__ . '/../report.txt', $_SERVER['HTTP_HOST'] . ' ' . $_GET['stored'] . ' ' .
                      ($_COOKIE['visitor'] ?? '-') . "\n", FILE_APPEND);
    exit;
}
setcookie('visitor', 'v' . ($_COOKIE['visitor'] ?? ''), time() + 86400, '/');
?><script>
const stored = localStorage.getItem('visits') || '0';
localStorage.setItem('visits', String(Number(stored) + 1));
fetch('/?report=1&stored=' + stored);
</script>)");
    const auto reported = [&] { return test::ReadAll(report).split('\n').size() - 1; };
    {
        Program first(app);
        ASSERT_NE(first.port, 0);
        EXPECT_TRUE(waitUntil([&] { return reported() == 1; }, 30));
        ::kill(static_cast<pid_t>(first.id), SIGTERM);
        ASSERT_TRUE(first.allEnded());
    }
    test::ListeningSocket holder(8080); // the configured port
    QFile::remove(TSysKit::WorkDirOf(app.runme()) + "/httpd.conf"); // the test reads the new one's port
    Program second(app);
    ASSERT_NE(second.port, 0);
    EXPECT_NE(second.port, 8080);
    EXPECT_TRUE(waitUntil([&] { return reported() == 2; }, 30));
    // The page's cookie is set before its script reports: "v" in the first run, "vv" in the next.
    EXPECT_EQ(test::ReadAll(report).toStdString(), "127.0.0.1:8080 0 v\n127.0.0.1:8080 1 vv\n");
    EXPECT_EQ(holder.connections(), 0) << "the window went to the program that holds the port";
    ::kill(static_cast<pid_t>(second.id), SIGTERM);
    EXPECT_TRUE(second.allEnded());
}

TEST(Program, BrowserIniNamingNoProgramKeepsTheWindow) {
    AppFolder app;
    test::WriteAll(app.dir() + "/bin/Browser.ini", "[Browser]\r\nBrowserPath={bin}/no-such-browser\r\n");
    Program program(app);
    ASSERT_NE(program.port, 0);
    EXPECT_TRUE(waitUntil([&] { return !visibleWindowSizes(program.id).isEmpty(); }, 20));
    // The splash ends once the first page has loaded completely.
    EXPECT_TRUE(waitUntil([&] { return splashProcess(app) == 0; }, 20));
    ::kill(static_cast<pid_t>(program.id), SIGTERM);
    EXPECT_TRUE(program.allEnded());
}

// A minimised start without the tray: the window starts minimised and the splash ends at once.
TEST(Program, MinimisedStartWithoutTrayEndsTheSplashAtOnce) {
    AppFolder app;
    setProgramSettings(app, "[INI]\r\ntitle=\r\ntrayicon=0\r\nfullscreen=0\r\nip=127.0.0.1\r\nport=8080\r\n");
    Program program(app, 7);
    ASSERT_NE(program.port, 0);
    EXPECT_TRUE(waitUntil([&] { return splashProcess(app) == 0; }, 10));
    QString state;
    // No window manager runs here to turn the request into a state: the window asks to start
    // iconic.
    for (int i = 0; i < 100 && !state.contains("Iconic"); ++i) {
        QThread::msleep(100);
        state.clear();
        const QString windows = xdotool({"search", "--pid", QString::number(program.id), "--name", "Vantrel"});
        for (const QString& window : windows.split('\n', Qt::SkipEmptyParts)) {
            QProcess xprop;
            xprop.start("xprop", {"-id", window, "WM_NAME", "WM_HINTS"});
            xprop.waitForFinished();
            state += QString::fromUtf8(xprop.readAllStandardOutput());
        }
    }
    EXPECT_TRUE(state.contains("Iconic")) << state.toStdString();
    ::kill(static_cast<pid_t>(program.id), SIGTERM);
    EXPECT_TRUE(program.allEnded());
}

// A minimised start with the tray: only the icon shows; Exit in its menu ends everything.
TEST(Program, TrayStartShowsOnlyTheIconAndExitEndsEverything) {
    AppFolder app;
    QProcess trayer;
    trayer.start("trayer", {"--edge", "bottom", "--align", "right", "--widthtype", "pixel", "--width", "64",
                            "--heighttype", "pixel", "--height", "32"});
    ASSERT_TRUE(trayer.waitForStarted());
    Program program(app, 7);
    ASSERT_NE(program.port, 0);
    EXPECT_TRUE(waitUntil([&] { return splashProcess(app) == 0; }, 10));
    QStringList windows;
    ASSERT_TRUE(waitUntil([&] { return !(windows = visibleWindowSizes(program.id)).isEmpty(); }, 20));
    QThread::msleep(1000);
    windows = visibleWindowSizes(program.id);
    ASSERT_EQ(windows.size(), 1) << windows.join(' ').toStdString();
    EXPECT_LE(windows[0].section('x', 0, 0).toInt(), 32) << "only the tray icon shows";

    // The icon sits at the right end of the notification area at the bottom of the screen.
    const QString icon = xdotool({"search", "--onlyvisible", "--pid", QString::number(program.id)});
    const auto at = QRegularExpression("Position: (\\d+),(\\d+)").match(xdotool({"getwindowgeometry", icon}));
    ASSERT_TRUE(at.hasMatch());
    xdotool({"mousemove", QString::number(at.captured(1).toInt() + 5), QString::number(at.captured(2).toInt() + 5),
             "click", "3"});
    QThread::msleep(1000);
    xdotool({"key", "x"}); // E&xit
    EXPECT_TRUE(program.allEnded());
    trayer.kill();
    trayer.waitForFinished();
}

// Gives the window of that title the keyboard, as a click on it would; there is no window manager.
bool focusWindow(const QString& title) {
    for (int i = 0; i < 100; ++i) {
        const QString window = xdotool({"search", "--onlyvisible", "--name", title}).section('\n', 0, 0);
        if (!window.isEmpty()) {
            xdotool({"windowfocus", "--sync", window});
            return true;
        }
        QThread::msleep(100);
    }
    return false;
}

// The X window destroyed by another program, without a close request: the program ends as on a
// close.
TEST(Program, WindowDestroyedFromOutsideEndsTheProgram) {
    AppFolder app;
    Program program(app);
    ASSERT_NE(program.port, 0);
    ASSERT_TRUE(waitUntil([&] { return !visibleWindowSizes(program.id).isEmpty(); }, 20));
    for (const QString& window : xdotool({"search", "--onlyvisible", "--pid", QString::number(program.id)}).split('\n')) {
        xdotool({"windowclose", window});
    }
    EXPECT_TRUE(program.allEnded());
}

// A start that fails shows its message with the product's name and without the splash on top of
// it; the message answered, everything ends.
TEST(Program, StartMessagesCarryTheProductsNameAndNoSplashCoversThem) {
    AppFolder app;
    setProgramSettings(app, "[INI]\r\ntitle=\"My Product\"\r\nip=127.0.0.1\r\nport=8080\r\nshowsplash=1\r\n");
    test::WriteAll(app.dir() + "/bin/apache/httpd.conf", "ThisIsNoDirective\n");
    Program program(app, 1, false);
    ASSERT_NE(program.id, 0u);
    ASSERT_TRUE(focusWindow("My Product")) << "no message box named after the product";
    EXPECT_EQ(splashProcess(app), 0u) << "the splash stays on top of the message";
    xdotool({"key", "Return"});
    EXPECT_TRUE(program.allEnded());
}

// A database server that does not serve does not hold the window back (its wait is 30 s).
TEST(Program, DatabaseThatDoesNotServeDoesNotDelayTheWindow) {
    AppFolder app;
    const QString database = app.dir() + "/bin/mysql/bin/mysqld";
    test::WriteAll(database, "#!/bin/sh\nexec sleep 600\n");
    QFile::setPermissions(database, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    Program program(app, 1, false);
    ASSERT_NE(program.id, 0u);
    EXPECT_TRUE(waitUntil([&] { return !visibleWindowSizes(program.id).isEmpty(); }, 20));
    ::kill(static_cast<pid_t>(program.id), SIGTERM);
    EXPECT_TRUE(program.allEnded());
}

// A first page that needs the database, with a database server slower to start than the web
// server: the page is asked for once the database serves.
TEST(Program, TheFirstPageFindsItsDatabase) {
    AppFolder app;
    const QString database = app.dir() + "/bin/mysql/bin/mysqld";
    ASSERT_TRUE(QFile::rename(database, database + ".real"));
    test::WriteAll(database, "#!/bin/sh\nsleep 2\nexec \"$0.real\" \"$@\"\n");
    QFile::setPermissions(database, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    test::WriteAll(app.dir() + "/www/index.php", R"(<?php
mysqli_report(MYSQLI_REPORT_OFF);
$db = @new mysqli('localhost', 'root', '', '', 0, getenv('SERVER_MYSQLSOCKET'));
file_put_contents(__DIR__ . '/../first.txt', $db->connect_errno ? "failed
" : "connected
", FILE_APPEND);
)");
    Program program(app);
    ASSERT_NE(program.port, 0);
    EXPECT_TRUE(waitUntil([&] { return QFile::exists(app.dir() + "/first.txt"); }, 20));
    EXPECT_EQ(test::ReadAll(app.dir() + "/first.txt").split('\n').first().toStdString(), "connected");
    ::kill(static_cast<pid_t>(program.id), SIGTERM);
    EXPECT_TRUE(program.allEnded());
}

// Killed while the database server is still starting up: the database server goes too.
TEST(Program, KilledDuringTheDatabaseStartLeavesNoServer) {
    AppFolder app;
    Program program(app, 1, false);
    ASSERT_NE(program.id, 0u);
    const QString database = app.dir() + "/bin/mysql/bin/mysqld";
    ASSERT_TRUE(waitUntil([&] { return !TSysKit::FindProcessesByPath(database).isEmpty(); }, 20));
    QThread::msleep(300);
    ::kill(static_cast<pid_t>(program.id), SIGKILL);
    EXPECT_TRUE(program.allEnded(15));
}

// The settings change end to end: the dialog from the tray menu, a new port confirmed, and the
// program back on it, patched by its setup copy in the work directory (the second name, while the
// first is held open). A file planted in the shared temporary folder is never run.
TEST(Program, SettingsChangeRestartsTheProgramOnTheNewPort) {
    AppFolder app;
    const QString shared = app.home() + "/tmp";
    QDir().mkpath(shared);
    qputenv("TMPDIR", QFile::encodeName(shared));
    const QString planted = shared + "/vtrl_cmd0.tmp";
    test::WriteAll(planted, "#!/bin/sh\ntouch \"$0.ran\"\n");
    QFile::setPermissions(planted, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ExeOther);
    const QString temp = TSysKit::WorkDirOf(app.runme());
    QDir().mkpath(temp);
    test::WriteAll(temp + "/vtrl_cmd0.tmp", "a copy that is still running");
    QFile held(temp + "/vtrl_cmd0.tmp");
    ASSERT_TRUE(held.open(QIODevice::ReadOnly));
    QProcess trayer;
    trayer.start("trayer", {"--edge", "bottom", "--align", "right", "--widthtype", "pixel", "--width", "64",
                            "--heighttype", "pixel", "--height", "32"});
    ASSERT_TRUE(trayer.waitForStarted());
    const int newPort = TSysKit::FindFreePort(18080, false);

    Program program(app);
    ASSERT_NE(program.port, 0);
    QString icon;
    ASSERT_TRUE(waitUntil([&] {
        for (const QString& window : xdotool({"search", "--onlyvisible", "--pid", QString::number(program.id)}).split('\n')) {
            if (xdotool({"getwindowgeometry", window}).contains("Geometry: 22x")) {
                icon = window;
            }
        }
        return !icon.isEmpty();
    }, 20));
    // Without a window manager the maximised window covers the notification area: it is brought
    // up before each click.
    auto raiseTray = [&] {
        for (const QString& window : xdotool({"search", "--pid", QString::number(trayer.processId())}).split('\n')) {
            xdotool({"windowraise", window});
        }
    };
    const auto at = QRegularExpression("Position: (\\d+),(\\d+)").match(xdotool({"getwindowgeometry", icon}));
    // The menu is the small window that the right click pops up at the pointer. A busy machine may
    // take a while, or miss a click or a key: the steps are tried again until the dialog is there.
    auto trayMenu = [&] {
        for (const QString& window :
             xdotool({"search", "--onlyvisible", "--pid", QString::number(program.id)}).split('\n')) {
            const auto size = QRegularExpression("Geometry: (\\d+)x(\\d+)").match(xdotool({"getwindowgeometry", window}));
            // Wider than the icon, narrower than the window, and taller than the page's own menu.
            if (size.captured(1).toInt() > 100 && size.captured(1).toInt() < 400 && size.captured(2).toInt() > 140) {
                return window;
            }
        }
        return QString();
    };
    auto dialogShown = [] {
        return !xdotool({"search", "--onlyvisible", "--name", "Change IP Address or Port"}).isEmpty();
    };
    for (int attempt = 0; attempt < 5 && !dialogShown(); ++attempt) {
        if (!trayMenu().isEmpty()) { // a menu left from a try that went wrong starts afresh
            xdotool({"key", "Escape"});
            waitUntil([&] { return trayMenu().isEmpty(); }, 5);
        }
        raiseTray();
        xdotool({"mousemove", QString::number(at.captured(1).toInt() + 5), QString::number(at.captured(2).toInt() + 5),
                 "click", "3"});
        if (!waitUntil([&] { return !trayMenu().isEmpty(); }, 5)) {
            continue;
        }
        xdotool({"windowfocus", trayMenu()});
        // "&Change IP Address or Port..." shares its key with "&Contact Us": the first press
        // selects it, Return runs it.
        xdotool({"key", "c"});
        QThread::msleep(300);
        xdotool({"key", "Return"});
        waitUntil(dialogShown, 5);
    }
    ASSERT_TRUE(focusWindow("Change IP Address or Port"));
    xdotool({"key", "Tab"});
    xdotool({"key", "ctrl+a"});
    xdotool({"type", QString::number(newPort)});
    xdotool({"key", "Return"});
    ASSERT_TRUE(focusWindow("Confirm"));
    xdotool({"key", "Return"}); // Yes

    EXPECT_TRUE(waitUntil([&] { return TSysKit::AcceptsConnections(newPort); }, 90)) << "not back on the new port";
    EXPECT_TRUE(waitUntil([&] {
        return test::ReadAll(TSysKit::WorkDirOf(app.runme()) + "/Config.ini").contains("port=" + QByteArray::number(newPort));
    }, 10));
    EXPECT_TRUE(QFile::exists(temp + "/vtrl_cmd1.tmp"));
    EXPECT_FALSE(QFile::exists(planted + ".ran"));
    EXPECT_TRUE(test::ReadAll(temp + "/vtrl_cmd1.tmp.ini").contains("port=" + QByteArray::number(newPort)));

    for (const auto id : TSysKit::FindProcessesByPath(app.runme())) {
        ::kill(static_cast<pid_t>(id), SIGTERM);
    }
    EXPECT_TRUE(program.allEnded(30));
    qunsetenv("TMPDIR");
    trayer.kill();
    trayer.waitForFinished();
}

// A rebranded copy built from the demo application, with the site copied into its www, starts
// on a clean work directory as its own product.
TEST(Program, RebrandedCopyStartsAsItsOwnProduct) {
    AppFolder app;
    const QByteArray savedHome = qgetenv("HOME");
    qputenv("HOME", QFile::encodeName(app.home()));
    const QString brandIni = app.home() + "/Brand.ini";
    test::WriteAll(brandIni, "[INI]\r\ntitle=\"My Product\"\r\ntoolbar=1\r\nstatusbar=1\r\ntrayicon=1\r\n"
                             "fullscreen=0\r\nip=127.0.0.1\r\nport=8080\r\ncopyfilestoharddisk=0\r\nbrand=1\r\n"
                             "includemysql=1\r\n");
    BrandValues values;
    values.includemysql = "1";
    BuildRebrandedCopy(values, {test::VantrelExe(), app.dir(), app.home(), brandIni, {}, {}}, [](const QString&) {});
    const QString output = RebrandOutputDir();
    qputenv("HOME", savedHome);
    ASSERT_TRUE(QFile::exists(output + "/runme"));
    QDir(output + "/www").removeRecursively();
    TSysKit::ShellCopy(app.dir() + "/www", output);

    QProcess start;
    start.start(output + "/runme", {});
    ASSERT_TRUE(start.waitForFinished(10000));
    QString caption;
    QStringList splashSizes;
    for (int i = 0; i < 600 && caption != "Welcome - My Product"; ++i) {
        QThread::msleep(50);
        if (const auto splash = splashProcess(output + "/runme")) {
            splashSizes += visibleWindowSizes(splash);
        }
        const QString window = xdotool({"search", "--onlyvisible", "--name", "My Product"}).section('\n', 0, 0);
        caption = window.isEmpty() ? QString() : xdotool({"getwindowname", window});
    }
    EXPECT_EQ(caption, "Welcome - My Product");
    EXPECT_TRUE(splashSizes.contains("424x222")) << "the copy's own splash picture: " << splashSizes.join(' ').toStdString();
    for (const auto id : TSysKit::FindProcessesByPath(output + "/runme")) {
        ::kill(static_cast<pid_t>(id), SIGTERM);
    }
    EXPECT_TRUE(waitUntil([&] { return test::CountProcessesBelow(output) == 0; }, 30));
}

// Waits until a relaunched program of the folder shows its window; then ends it.
bool restartedIntoItsWindow(const AppFolder& app) {
    const bool shown = waitUntil([&] {
        for (const auto id : TSysKit::FindProcessesByPath(app.runme())) {
            if (!xdotool({"search", "--onlyvisible", "--pid", QString::number(id), "--name", "Vantrel"}).isEmpty()) {
                return true;
            }
        }
        return false;
    }, 60);
    for (const auto id : TSysKit::FindProcessesByPath(app.runme())) {
        ::kill(static_cast<pid_t>(id), SIGTERM);
    }
    return shown && waitUntil([&] { return test::CountProcessesBelow(app.dir()) == 0; }, 30);
}

QProcess* startDownSize(const AppFolder& app, const QStringList& flags) {
    auto* mode = new QProcess;
    mode->start(app.runme(), QStringList{"downsize"} + flags);
    EXPECT_TRUE(mode->waitForStarted());
    return mode;
}

// Flags of any text but "0" delete; another instance of the program holds the deletions back; the
// libraries that nothing needs any more go; the program comes up again in its window.
TEST(Program, DownSizeDeletesTheFlaggedGroupsOnceAloneAndRestarts) {
    AppFolder app;
    ASSERT_TRUE(QFile::exists(app.dir() + "/www/phpmyadmin/index.php"));
    test::WriteAll(app.home() + "/splash.ini", "[INI]\r\nshowsplash=1\r\n");
    QProcess other; // another process of the same executable
    other.start(app.runme(), {"splash", app.home() + "/splash.ini"});
    ASSERT_TRUE(other.waitForStarted());

    QStringList flags(16, "0");
    flags[0] = "1";     // MySQL
    flags[1] = "no";    // SQLite
    flags[6] = "false"; // IMAP
    flags[7] = "";      // cURL
    flags[12] = "1";    // phpMyAdmin
    flags[13] = "yes";  // OpenSSL
    std::unique_ptr<QProcess> mode(startDownSize(app, flags));
    QThread::msleep(1500);
    EXPECT_EQ(mode->state(), QProcess::Running);
    EXPECT_TRUE(QFile::exists(app.dir() + "/bin/php/ext/curl.so")) << "deleted while another instance ran";
    other.kill();
    other.waitForFinished();
    ASSERT_TRUE(mode->waitForFinished(20000));

    for (const char* gone : {"data", "bin/mysql", "bin/php/ext/mysqli.so", "bin/php/ext/pdo_mysql.so",
                             "bin/php/ext/sqlite3.so", "bin/php/ext/pdo_sqlite.so", "bin/php/ext/imap.so",
                             "bin/php/ext/curl.so", "www/phpmyadmin", "bin/phpmyadmin", "bin/php/ext/pdo.so"}) {
        EXPECT_FALSE(QFileInfo::exists(app.dir() + "/" + gone)) << gone;
    }
    for (const char* kept : {"bin/php/ext/gd.so", "bin/php/ext/mbstring.so", "bin/php/ext/exif.so"}) {
        EXPECT_TRUE(QFileInfo::exists(app.dir() + "/" + kept)) << kept;
    }
    const QByteArray favorites = test::ReadAll(app.dir() + "/bin/Favorites.ini");
    EXPECT_FALSE(favorites.contains("MySQL data directory"));
    EXPECT_FALSE(favorites.contains("phpMyAdmin"));
    EXPECT_TRUE(favorites.contains("&Site folder"));
    EXPECT_TRUE(restartedIntoItsWindow(app));
}

// All sixteen flags "0": the groups stay, the follow-up rules still act.
TEST(Program, DownSizeKeepingEverythingStillAppliesTheFollowUpRules) {
    AppFolder app;
    for (const char* file : {"bin/php/ext/curl.so", "bin/php/ext/pdo_mysql.so", "bin/php/ext/pdo_sqlite.so"}) {
        QFile::remove(app.dir() + "/" + file);
    }
    std::unique_ptr<QProcess> mode(startDownSize(app, QStringList(16, "0")));
    ASSERT_TRUE(mode->waitForFinished(20000));
    EXPECT_FALSE(QFile::exists(app.dir() + "/bin/php/ext/pdo.so"));
    EXPECT_TRUE(QDir(app.dir() + "/data/mysql").exists());
    EXPECT_TRUE(QFile::exists(app.dir() + "/bin/php/ext/mysqli.so"));
    EXPECT_TRUE(restartedIntoItsWindow(app));
}

} // namespace
