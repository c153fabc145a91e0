#include "event_loop.h"
#include "app_folder.h"
#include "config/directories.h"
#include "config/file_ops.h"
#include "config/ini_file.h"
#include "http_client.h"
#include "listening_socket.h"
#include "server/ports.h"
#include "server/process_control.h"
#include "server/one_time_entry.h"
#include "server/server_stack.h"
#include "server/site_key.h"
#include "test_paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>
#include <QUrl>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <arpa/inet.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <csignal>
#include <functional>
#include <future>
#include <memory>
#include <unistd.h>

using namespace vantrel;
using test::AppFolder;
using test::HttpRequest;
using test::ListeningSocket;

namespace {

bool isServing(const ServerStack::Report& report) {
    return report.outcome == ServerStack::Outcome::Serving;
}

QByteArray elementText(const QByteArray& page, const QByteArray& id) {
    const QByteArray open = "id=\"" + id + "\">";
    const qsizetype start = page.indexOf(open);
    if (start < 0) {
        return "(missing)";
    }
    const qsizetype from = start + open.size();
    return page.mid(from, page.indexOf('<', from) - from);
}

// The first column of a query's first row, through the database server's socket as root, or the
// connection error.
QByteArray queryAsRoot(const ServerStack& stack, const QString& sql) {
    QProcess php;
    const QString bin = stack.BinFolder;
    php.start(bin + "/apache/php",
              {"-n", "-d", "extension_dir=" + bin + "/php/ext", "-d", "extension=mysqlnd", "-d", "extension=mysqli",
               "-r",
               QString("mysqli_report(MYSQLI_REPORT_OFF); $c = @new mysqli('localhost', 'root', '', '', 0, '%1');"
                       "if ($c->connect_errno) { echo 'error ', $c->connect_errno; exit; }"
                       "$r = $c->query(base64_decode('%2')); echo $r ? $r->fetch_row()[0] : 'error ' . $c->error;")
                   .arg(stack.WorkFolder + "/mysql.sock", QString::fromLatin1(sql.toUtf8().toBase64()))});
    php.waitForFinished(20000);
    return php.readAllStandardOutput().trimmed();
}

// Ends the stack at the end of a test whatever happened.
struct Running {
    ServerStack& stack;
    ~Running() { stack.Stop(); }
};

TEST(ServerStack, ServesThePhpSiteWithItsEnvironmentAndGuestBook) {
    AppFolder app;
    ServerStack stack(app.runme());
    const ServerStack::Report report = stack.Start();
    Running running{stack};
    ASSERT_TRUE(isServing(report)) << report.message.toStdString();
    EXPECT_TRUE(report.warnings.isEmpty()) << report.warnings.join('\n').toStdString();
    EXPECT_EQ(stack.HomeUrl(), QString("http://127.0.0.1:%1").arg(stack.WebPort));
    EXPECT_EQ(stack.BinFolder, app.dir() + "/bin");
    // Readiness is seen on the servers' own sockets, never by connecting to the database.
    EXPECT_FALSE(test::ReadAll(stack.WorkFolder + "/mysql-error.log").contains("Aborted connection"));
    // The web server's own process at least; its workers may still be on their way.
    EXPECT_TRUE(stack.ApacheProcessIds.contains(stack.ApacheProcessId));

    const QByteArray home = HttpRequest(stack.WebPort, "/", {}, stack.SiteKey).body;
    EXPECT_TRUE(elementText(home, "php-version").startsWith("8.2")) << home.toStdString();
    const QByteArray work = QFile::encodeName(stack.WorkFolder);
    EXPECT_EQ(elementText(home, "env-PHPRC"), work);
    EXPECT_EQ(elementText(home, "env-SERVER_FILENAME"), QFile::encodeName(app.runme()));
    EXPECT_EQ(elementText(home, "env-SERVER_APPNAME"), "Vantrel");
    EXPECT_EQ(elementText(home, "env-SERVER_FILEVERSION"), "8.99");
    EXPECT_EQ(elementText(home, "env-PHP_EXE"), QFile::encodeName(app.dir() + "/bin/apache/php"));
    // What an application's configuration needs to reach its database and to write its files.
    EXPECT_EQ(elementText(home, "env-SERVER_MYSQLPORT"), QByteArray::number(stack.MySqlPort));
    EXPECT_EQ(elementText(home, "env-SERVER_MYSQLSOCKET"), work + "/mysql.sock");
    EXPECT_EQ(elementText(home, "env-SERVER_DATADIR"), work + "/sitedata");
    EXPECT_TRUE(QFileInfo(stack.WorkFolder + "/sitedata").isDir());
    test::WriteAll(app.dir() + "/www/socket.php",
                   "<?php $db = new PDO('mysql:unix_socket=' . getenv('SERVER_MYSQLSOCKET') . ';dbname=vantrel', 'root');"
                   " echo $db->query('SELECT COUNT(*) FROM guestbook')->fetchColumn() >= 0 ? 'reached' : 'no';");
    EXPECT_EQ(HttpRequest(stack.WebPort, "/socket.php", {}, stack.SiteKey).body, "reached");
    // PHP's opcache serves the site (three times the requests a second of a large application).
    test::WriteAll(app.dir() + "/www/opcache.php",
                   "<?php $s = function_exists('opcache_get_status') ? opcache_get_status(false) : false;"
                   " echo $s && $s['opcache_enabled'] ? 'on' : 'off';");
    EXPECT_EQ(HttpRequest(stack.WebPort, "/opcache.php", {}, stack.SiteKey).body, "on");
    EXPECT_NE(elementText(home, "env-OS_LANGUAGE"), "");
    EXPECT_EQ(elementText(home, "env-OPENSSL_CONF"), elementText(home, "env-SSLEAY_CONF"));
    EXPECT_EQ(elementText(home, "mysql-port"), QByteArray::number(stack.MySqlPort));
    EXPECT_FALSE(test::ReadAll(stack.WorkFolder + "/apache-error.log").contains("Unable to load"));

    const test::HttpReply signed_ =
        HttpRequest(stack.WebPort, "/guestbook.php", "name=Ann&message=Hello+there", stack.SiteKey);
    EXPECT_EQ(signed_.status, 303) << signed_.body.toStdString();
    const QByteArray book = HttpRequest(stack.WebPort, "/guestbook.php", {}, stack.SiteKey).body;
    EXPECT_EQ(elementText(book, "engine"), "MariaDB");
    EXPECT_TRUE(book.contains("Hello there")) << book.toStdString();
    EXPECT_EQ(HttpRequest(stack.WebPort, "/vantrel-help/", {}, stack.SiteKey).status, 200);

    // The password-less root account answers on the socket in the work directory only, not on TCP.
    auto connectAsRoot = [&](const QString& host, const QString& socket) {
        QProcess php;
        php.start(
            app.dir() + "/bin/apache/php",
            {"-n", "-d", "extension_dir=" + app.dir() + "/bin/php/ext", "-d", "extension=mysqlnd", "-d",
             "extension=mysqli", "-r",
             QString(
                 "mysqli_report(MYSQLI_REPORT_OFF); $c = @new mysqli('%1', 'root', '', 'vantrel', %2, '%3');"
                 "echo $c->connect_errno;")
                 .arg(host)
                 .arg(stack.MySqlPort)
                 .arg(socket)});
        php.waitForFinished(20000);
        return php.readAllStandardOutput().trimmed();
    };
    EXPECT_EQ(connectAsRoot("localhost", stack.WorkFolder + "/mysql.sock"), "0");
    // 1130: this host may not connect; 1045: access denied.
    EXPECT_THAT(connectAsRoot("127.0.0.1", ""), testing::AnyOf(testing::Eq("1130"), testing::Eq("1045")));

    // The system accounts are kept, so that the user table can be read; the character sets are
    // found in the server tree.
    const QByteArray users = queryAsRoot(stack, "SELECT COUNT(*) FROM mysql.user");
    EXPECT_TRUE(!users.isEmpty() && !users.startsWith("error")) << users.toStdString();
    const QByteArray charsets = queryAsRoot(stack, "SELECT @@character_sets_dir");
    EXPECT_TRUE(QFileInfo(QString::fromUtf8(charsets) + "/Index.xml").isFile()) << charsets.toStdString();

    stack.Stop();
    EXPECT_EQ(test::CountProcessesBelow(app.dir()), 0);
    EXPECT_TRUE(QFileInfo::exists(stack.WorkFolder + "/httpd.conf")); // the work directory stays
}

// In loopback mode the site answers only requests with this run's key (its header or its cookie)
// that name the site's own host; the site itself never sees the key, and another local user can
// neither read it nor get past the guard.
TEST(ServerStack, OnlyTheKeysHoldersReachTheSite) {
    AppFolder app;
    test::WriteAll(app.dir() + "/www/seen.php",
                   "<?php echo isset($_SERVER['HTTP_X_VANTREL_KEY']) ? 'seen' : 'hidden', '|', $_SERVER['HTTP_COOKIE'] ?? '';");
    // A site's own rewriting (pretty addresses) and error page: the rewritten request passes, an
    // error page never opens the site to a request without the key.
    test::WriteAll(app.dir() + "/www/.htaccess", "RewriteEngine On\nRewriteRule ^pretty/ seen.php [L]\n"
                                                 "ErrorDocument 403 /seen.php\n");
    ServerStack stack(app.runme());
    ASSERT_TRUE(isServing(stack.Start()));
    Running running{stack};
    const QByteArray key = stack.SiteKey;
    ASSERT_GE(key.size(), 32) << "at least 128 bits";
    const int port = stack.WebPort;
    const QByteArray portText = QByteArray::number(port);
    const struct {
        const char* path;
        QByteArray key;
        QByteArray headers;
        int status;
    } cases[] = {
        {"/guestbook.php", {}, {}, 403},
        {"/style.css", {}, {}, 403},
        {"/no-such-page", {}, {}, 403},
        {"/guestbook.php", "0123456789abcdef0123456789abcdef", {}, 403},
        {"/guestbook.php", key, {}, 200},
        {"/style.css", key, {}, 200},
        {"/no-such-page", key, {}, 404},
        {"/guestbook.php", {}, "Cookie: a=b; " + QByteArray(SiteKeyCookie) + "=" + key + "\r\n", 200},
        {"/guestbook.php", {}, "Cookie: " + QByteArray(SiteKeyCookie) + "=" + key + "0\r\n", 403},
        {"/guestbook.php", key, "Host: localhost:" + portText + "\r\n", 200},
        {"/guestbook.php", key, "Host: rebound.example:" + portText + "\r\n", 403},
        {"/guestbook.php", key, "Host: 127.0.0.1\r\n", 403},
        {"/pretty/page", key, {}, 200},
        {"/pretty/page", {}, {}, 403},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HttpRequest(port, c.path, {}, c.key, c.headers).status, c.status)
            << c.path << " key " << c.key.toStdString() << " " << c.headers.toStdString();
    }
    EXPECT_EQ(HttpRequest(port, "/seen.php", {}, key, "Cookie: a=b; " + QByteArray(SiteKeyCookie) + "=" + key + "\r\n").body,
              "hidden|a=b");
    EXPECT_EQ(HttpRequest(port, "/pretty/page", {}, key).body, "hidden|");
    EXPECT_FALSE(HttpRequest(port, "/pretty/page").body.contains("hidden")) << "the error page ran";

    // Another user of the machine (the tests run as root, which can become one).
    int results[2];
    ASSERT_EQ(::pipe(results), 0);
    const pid_t other = fork();
    ASSERT_GE(other, 0);
    if (other == 0) {
        QByteArray out;
        if (::setgid(65534) == 0 && ::setuid(65534) == 0) {
            out = QByteArray(QFile(stack.WorkFolder + "/httpd.conf").open(QIODevice::ReadOnly) ? "read" : "unread") +
                  " " + QByteArray::number(HttpRequest(port, "/guestbook.php").status);
        }
        [[maybe_unused]] ssize_t n = ::write(results[1], out.constData(), static_cast<size_t>(out.size()));
        ::_exit(0);
    }
    ::close(results[1]);
    char buffer[64] = {};
    [[maybe_unused]] ssize_t n = ::read(results[0], buffer, sizeof buffer - 1);
    ::close(results[0]);
    ::waitpid(other, nullptr, 0);
    EXPECT_STREQ(buffer, "unread 403");

    // The key is in no log, in no settings file, and on no server's command line or environment.
    HttpRequest(port, "/no-such-page", {}, key);
    for (const QString& file : QDir(stack.WorkFolder).entryList({"*.log", "*.ini"}, QDir::Files)) {
        EXPECT_FALSE(test::ReadAll(stack.WorkFolder + "/" + file).contains(key)) << file.toStdString();
    }
    for (const auto id : TSysKit::FindProcessesByPath(stack.ApacheExe) + TSysKit::FindProcessesByPath(stack.MySqlExe)) {
        EXPECT_FALSE(test::ReadAll(QString("/proc/%1/cmdline").arg(id)).contains(key));
        EXPECT_FALSE(test::ReadAll(QString("/proc/%1/environ").arg(id)).contains(key));
    }
}

// The folder's phpMyAdmin, logged in to the application's own database without a form, shows the
// demo database with its guest-book table and runs a query; its temporary files go to the work
// directory, so that a read-only folder does too.
TEST(ServerStack, PhpMyAdminWorksOnTheApplicationsDatabase) {
    AppFolder app;
    ServerStack stack(app.runme());
    ASSERT_TRUE(isServing(stack.Start()));
    Running running{stack};
    // Its session, as a browser keeps it: the cookies it sets, and the form token of its pages.
    QByteArray cookies;
    auto page = [&](const QByteArray& path, const QByteArray& form = {}) {
        const test::HttpReply reply = HttpRequest(stack.WebPort, "/phpmyadmin/" + path, form, stack.SiteKey,
                                                  cookies.isEmpty() ? QByteArray() : "Cookie: " + cookies + "\r\n");
        for (const auto& set : QRegularExpression("Set-Cookie: ([^=]+=[^;\r]+)").globalMatch(QString::fromLatin1(reply.headers))) {
            cookies += (cookies.isEmpty() ? "" : "; ") + set.captured(1).toLatin1();
        }
        return reply;
    };
    const test::HttpReply home = page("");
    EXPECT_EQ(home.status, 200);
    EXPECT_TRUE(home.body.contains("phpMyAdmin")) << home.body.left(2000).toStdString();
    EXPECT_FALSE(home.body.contains("id=\"input_username\"")) << "a login form";
    const QByteArray structure = page("index.php?route=/database/structure&db=vantrel").body;
    EXPECT_TRUE(structure.contains("guestbook")) << structure.left(3000).toStdString();
    const auto token = QRegularExpression("name=\"token\" value=\"([0-9a-zA-Z]+)\"").match(QString::fromLatin1(structure));
    ASSERT_TRUE(token.hasMatch());
    HttpRequest(stack.WebPort, "/guestbook.php", "name=Pat&message=Seen+by+phpMyAdmin", stack.SiteKey);
    const QByteArray query =
        page("index.php?route=/sql", "db=vantrel&sql_query=SELECT+message+FROM+guestbook&token=" + token.captured(1).toLatin1())
            .body;
    EXPECT_TRUE(query.contains("Seen by phpMyAdmin")) << query.left(3000).toStdString();
    EXPECT_TRUE(QDir(stack.WorkFolder + "/phpmyadmin/tmp").exists());
}

// Begun before the window exists, the start keeps its outcome for the window's start-up: the
// servers come up meanwhile and are not started twice (Program.APortThatIsNoNumberIsReportedByTheWindow
// shows an error kept the same way).
TEST(ServerStack, BegunBeforeTheWindowTheStartKeepsItsOutcome) {
    AppFolder app;
    ServerStack stack(app.runme());
    stack.BeginBeforeWindow();
    Running running{stack};
    const TSysKit::ProcessId webServer = stack.ApacheProcessId;
    EXPECT_NE(webServer, 0u);
    EXPECT_NE(stack.SplashProcessId, 0u);
    ASSERT_TRUE(isServing(stack.Begin()));
    ASSERT_TRUE(isServing(stack.WaitForWebServer()));
    EXPECT_EQ(stack.ApacheProcessId, webServer);
    EXPECT_EQ(HttpRequest(stack.WebPort, "/", {}, stack.SiteKey).status, 200);
}

// Shared on the network (the settings' "all"), the site is open to every visitor.
TEST(ServerStack, ASiteSharedOnTheNetworkNeedsNoKey) {
    AppFolder app;
    ServerStack stack(app.runme());
    ASSERT_TRUE(isServing(stack.Prepare()));
    stack.Settings().WriteConfig("ip", "all");
    ASSERT_TRUE(isServing(stack.StartServers()));
    Running running{stack};
    EXPECT_TRUE(stack.GuardedSiteKey().isEmpty());
    EXPECT_EQ(HttpRequest(stack.WebPort, "/guestbook.php").status, 200);
}

// The external browser's one-time address: its first request gets the key's cookie and a
// redirect to the site, and the cookie passes the guard; the address used again gets nothing.
TEST(ServerStack, TheOneTimeAddressGivesTheCookieOnce) {
    test::EventLoop loop;
    AppFolder app;
    ServerStack stack(app.runme());
    ASSERT_TRUE(isServing(stack.Start()));
    Running running{stack};
    TOneTimeEntry entry(stack.GuardedSiteKey(), stack.HomeUrl());
    const QUrl address(entry.Url());
    ASSERT_EQ(address.host(), "127.0.0.1");
    ASSERT_NE(address.port(), stack.WebPort);
    auto request = [&](const QByteArray& path) {
        auto reply = std::async(std::launch::async, [&] { return HttpRequest(address.port(), path); });
        while (reply.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) {
            QCoreApplication::processEvents();
        }
        return reply.get();
    };
    EXPECT_EQ(request("/" + QByteArray(32, '0')).status, 404);
    const test::HttpReply first = request(address.path().toLatin1());
    EXPECT_EQ(first.status, 302);
    EXPECT_TRUE(first.headers.contains("Location: " + stack.HomeUrl().toLatin1() + "/\r\n")) << first.headers.toStdString();
    const auto cookie = QRegularExpression("Set-Cookie: (vantrel_key=[0-9a-f]+); Path=/; HttpOnly; SameSite=Strict")
                            .match(QString::fromLatin1(first.headers));
    ASSERT_TRUE(cookie.hasMatch()) << first.headers.toStdString();
    EXPECT_EQ(HttpRequest(stack.WebPort, "/guestbook.php", {}, {}, "Cookie: " + cookie.captured(1).toLatin1() + "\r\n").status,
              200);
    const test::HttpReply again = request(address.path().toLatin1());
    EXPECT_FALSE(again.headers.contains("Set-Cookie")) << "the token worked twice";
}

// Another program takes each server's port after the probe found it free and before the server
// binds it: both servers move to the next free port, and PHP is told the database's new one.
TEST(ServerStack, PortsTakenBeforeTheServersBindThemMoveThemOn) {
    AppFolder app;
    ServerStack* self = nullptr;
    std::unique_ptr<ListeningSocket> webThief;
    std::unique_ptr<ListeningSocket> databaseThief;
    int stolenWeb = 0;
    int stolenDatabase = 0;
    ServerStack stack(app.runme(), [&] {
        // Called first right after the web server started; the database server is still on its way too.
        if (!webThief && self->WebPort > 0) {
            stolenWeb = self->WebPort;
            webThief = std::make_unique<ListeningSocket>(stolenWeb);
        }
        if (!databaseThief && self->MySqlPort > 0) {
            stolenDatabase = self->MySqlPort;
            databaseThief = std::make_unique<ListeningSocket>(stolenDatabase);
        }
    });
    self = &stack;
    const ServerStack::Report report = stack.Start();
    Running running{stack};
    ASSERT_TRUE(isServing(report)) << report.message.toStdString();
    EXPECT_TRUE(report.warnings.isEmpty()) << report.warnings.join('\n').toStdString();
    ASSERT_TRUE(webThief && webThief->listening() && databaseThief && databaseThief->listening());
    EXPECT_GT(stack.WebPort, stolenWeb);
    EXPECT_GT(stack.MySqlPort, stolenDatabase);
    EXPECT_TRUE(TSysKit::ProcessListensOn(stack.ApacheProcessId, stack.WebPort));
    EXPECT_TRUE(TSysKit::ProcessListensOn(stack.MySqlProcessId, stack.MySqlPort));
    EXPECT_FALSE(TSysKit::ProcessListensOn(stack.ApacheProcessId, stolenWeb));
    // The web server reads PHP's new settings on its graceful restart; a worker of before may
    // answer once more.
    QByteArray port;
    for (int i = 0; i < 50 && port != QByteArray::number(stack.MySqlPort); ++i) {
        port = elementText(HttpRequest(stack.WebPort, "/", {}, stack.SiteKey).body, "mysql-port");
        QThread::msleep(100);
    }
    EXPECT_EQ(port, QByteArray::number(stack.MySqlPort));
    EXPECT_EQ(elementText(HttpRequest(stack.WebPort, "/guestbook.php", {}, stack.SiteKey).body, "engine"), "MariaDB");
}

// A server that ends while the program runs is started again on its port; a pid file left by an
// earlier run that names a live process does not keep the web server from starting.
TEST(ServerStack, ServersThatEndAreStartedAgainOnTheirPorts) {
    AppFolder app;
    const QString work = TSysKit::WorkDirOf(app.runme());
    QDir().mkpath(work);
    test::WriteAll(work + "/httpd.pid", QByteArray::number(::getpid()) + "\n");
    ServerStack stack(app.runme());
    ASSERT_TRUE(isServing(stack.Start()));
    Running running{stack};
    const int webPort = stack.WebPort;
    const int databasePort = stack.MySqlPort;

    ::kill(static_cast<pid_t>(stack.ApacheProcessId), SIGKILL);
    ::kill(static_cast<pid_t>(stack.MySqlProcessId), SIGKILL);
    for (int i = 0; i < 100 && (TSysKit::ProcessExists(stack.ApacheProcessId) ||
                                TSysKit::ProcessExists(stack.MySqlProcessId)); ++i) {
        QThread::msleep(20);
    }
    // The killed web server's workers still hold its socket until they notice.
    for (const auto id : TSysKit::FindProcessesByPath(stack.ApacheExe)) {
        ::kill(static_cast<pid_t>(id), SIGKILL);
    }
    QThread::msleep(100);
    EXPECT_TRUE(stack.Supervise().isEmpty());
    EXPECT_TRUE(stack.WaitForDatabase().isEmpty());
    EXPECT_EQ(stack.WebPort, webPort);
    EXPECT_EQ(stack.MySqlPort, databasePort);
    EXPECT_TRUE(TSysKit::ProcessListensOn(stack.ApacheProcessId, webPort));
    EXPECT_EQ(elementText(HttpRequest(webPort, "/guestbook.php", {}, stack.SiteKey).body, "engine"), "MariaDB");
}

// The web server is asked to stop: it ends cleanly and removes its pid file, instead of being
// killed and leaving it.
TEST(ServerStack, WebServerEndsCleanly) {
    AppFolder app;
    ServerStack stack(app.runme());
    const ServerStack::Report report = stack.Start();
    ASSERT_TRUE(isServing(report)) << report.message.toStdString();
    // Its workers run as the program's user.
    for (const auto id : stack.ApacheProcessIds) {
        EXPECT_TRUE(test::ReadAll(QString("/proc/%1/status").arg(id)).contains(
            "\nUid:\t" + QByteArray::number(::geteuid()) + '\t'));
    }
    stack.Stop();
    const QByteArray log = test::ReadAll(stack.WorkFolder + "/apache-error.log");
    EXPECT_TRUE(log.contains("caught SIGTERM, shutting down")) << log.toStdString();
    EXPECT_FALSE(log.contains(":warn]") || log.contains(":error]")) << log.toStdString();
    EXPECT_FALSE(QFile::exists(stack.WorkFolder + "/httpd.pid"));
    EXPECT_EQ(test::CountProcessesBelow(stack.WorkFolder), 0);
}

// A stop while the database server is still starting up does not wait for it the full limit.
TEST(ServerStack, StopDuringTheStartEndsEverythingSoon) {
    AppFolder app;
    ServerStack stack(app.runme());
    ASSERT_TRUE(isServing(stack.Prepare()));
    ASSERT_TRUE(isServing(stack.StartServers()));
    QElapsedTimer stopping;
    stopping.start();
    stack.Stop();
    EXPECT_LT(stopping.elapsed(), 8000) << "the database server was given its whole stop limit";
    EXPECT_EQ(test::CountProcessesBelow(app.dir()), 0);
}

TEST(ServerStack, TakenPortsMoveBothServersUp) {
    AppFolder app;
    ListeningSocket database(3306);
    ListeningSocket web(8080);
    ASSERT_TRUE(database.listening() || TSysKit::IsPortInUse(3306, true));
    ASSERT_TRUE(web.listening() || TSysKit::IsPortInUse(8080, true));
    ServerStack stack(app.runme());
    const ServerStack::Report report = stack.Start();
    Running running{stack};
    ASSERT_TRUE(isServing(report)) << report.message.toStdString();
    EXPECT_GT(stack.MySqlPort, 3306);
    EXPECT_GT(stack.WebPort, 8080);
    const QByteArray home = HttpRequest(stack.WebPort, "/", {}, stack.SiteKey).body;
    EXPECT_EQ(elementText(home, "mysql-port"), QByteArray::number(stack.MySqlPort));
    EXPECT_EQ(TSysKit::IniRead(stack.MyIniFile, "mysqld", "port"), QString::number(stack.MySqlPort));
    EXPECT_EQ(elementText(HttpRequest(stack.WebPort, "/guestbook.php", {}, stack.SiteKey).body, "engine"), "MariaDB");
}

TEST(ServerStack, OneInstancePerFolderAndFoldersSideBySide) {
    AppFolder app;
    const QString other = app.copyTo("other");
    ServerStack first(app.runme());
    ASSERT_TRUE(isServing(first.Start()));
    Running running{first};
    const int processes = test::CountProcessesBelow(app.dir());
    const QDateTime configTime = QFileInfo(first.Settings().ConfigIniFile()).lastModified();

    ServerStack second(app.runme());
    const ServerStack::Report again = second.Start();
    EXPECT_EQ(again.outcome, ServerStack::Outcome::AlreadyRunning);
    EXPECT_EQ(again.message, "An instance of this application is already running!");
    EXPECT_EQ(test::CountProcessesBelow(app.dir()), processes);
    EXPECT_EQ(QFileInfo(first.Settings().ConfigIniFile()).lastModified(), configTime);
    EXPECT_EQ(HttpRequest(first.WebPort, "/", {}, first.SiteKey).status, 200);

    ServerStack beside(other + "/runme");
    ASSERT_TRUE(isServing(beside.Start()));
    Running alsoRunning{beside};
    EXPECT_NE(beside.WebPort, first.WebPort);
    EXPECT_NE(beside.MySqlPort, first.MySqlPort);
    EXPECT_NE(beside.WorkFolder, first.WorkFolder);
    EXPECT_EQ(HttpRequest(beside.WebPort, "/", {}, beside.SiteKey).status, 200);
    EXPECT_EQ(HttpRequest(first.WebPort, "/", {}, first.SiteKey).status, 200);
}

// A bare web server from the given binary on a free port, as a leftover of another run would be.
TSysKit::ProcessId startBareApache(const QString& binary, const QString& folder) {
    const int port = TSysKit::FindFreePort(24000 + (::getpid() % 1000) * 7, true);
    const QString conf = folder + "/bare.conf";
    test::WriteAll(conf,
                   QString("ServerRoot \"%1\"\nListen 127.0.0.1:%2\nPidFile \"%3/bare.pid\"\n"
                           "ErrorLog \"%3/bare.log\"\nLoadModule mpm_prefork_module %4/mod_mpm_prefork.so\n"
                           "LoadModule authz_core_module %4/mod_authz_core.so\n")
                       .arg(folder)
                       .arg(port)
                       .arg(folder, QDir(VANTREL_TEST_APP).filePath("bin/apache/modules"))
                       .toUtf8());
    const TSysKit::ProcessId id = TSysKit::RunProgram(binary, {"-f", conf, "-DFOREGROUND"}, {}, 0,
                                                      TSysKit::ChildLifetime::TiedToParent);
    for (int i = 0; i < 100 && !TSysKit::AcceptsConnections(port); ++i) {
        QThread::msleep(50);
    }
    return id;
}

TEST(ServerStack, StaleServersOfThisInstallationOnlyAreEnded) {
    AppFolder app;
    const QString other = app.copyTo("other");
    QTemporaryDir scratch;
    const TSysKit::ProcessId stale = startBareApache(app.dir() + "/bin/apache/apache", scratch.path());
    const TSysKit::ProcessId foreign = startBareApache(other + "/bin/apache/apache", scratch.path() + "/..");
    QDir().mkpath(scratch.filePath("system"));
    const TSysKit::ProcessId system = startBareApache("/usr/sbin/apache2", scratch.filePath("system"));
    ASSERT_TRUE(stale && foreign && system);
    ASSERT_TRUE(TSysKit::FindProcessesByPath(app.dir() + "/bin/apache/apache").contains(stale));

    ServerStack stack(app.runme());
    ASSERT_TRUE(isServing(stack.Start()));
    Running running{stack};
    EXPECT_FALSE(TSysKit::ProcessExists(stale));
    const TSysKit::TCardinalArray now = TSysKit::FindProcessesByPath(app.dir() + "/bin/apache/apache");
    EXPECT_TRUE(now.contains(stack.ApacheProcessId));
    for (const auto id : now) {
        EXPECT_EQ(id == stack.ApacheProcessId || TSysKit::ParentProcessId(id) == stack.ApacheProcessId, true);
    }
    EXPECT_TRUE(TSysKit::ProcessExists(foreign));
    EXPECT_TRUE(TSysKit::ProcessExists(system));
    for (const auto id : {foreign, system}) {
        for (const auto child : TSysKit::ListDescendants(id)) {
            TSysKit::KillProcess(child);
        }
        TSysKit::KillProcess(id);
    }
}

TEST(ServerStack, WebServerThatCannotStartIsReported) {
    AppFolder app;
    test::WriteAll(app.dir() + "/bin/apache/httpd.conf", "ThisIsNoDirective\n");
    ServerStack stack(app.runme());
    const ServerStack::Report report = stack.Start();
    Running running{stack};
    EXPECT_EQ(report.outcome, ServerStack::Outcome::WebServerFailed);
    EXPECT_EQ(report.message, "The web server could not be started. Its error log is " + stack.WorkFolder +
                                  "/apache-error.log");
}

// As after a down size of MySQL and IMAP that kept PHP's MySQL extensions: IMAP's extension, gone,
// is not loaded either.
TEST(ServerStack, WithoutDatabaseFilesOnlyTheWebServerRuns) {
    AppFolder app;
    TSysKit::ShellDelete(app.dir() + "/data");
    for (const char* extension : {"imap"}) {
        ASSERT_TRUE(QFile::remove(app.dir() + "/bin/php/ext/" + extension + ".so")) << extension;
    }
    ServerStack stack(app.runme());
    ASSERT_TRUE(isServing(stack.Start()));
    Running running{stack};
    EXPECT_EQ(stack.MySqlPort, 0);
    EXPECT_EQ(stack.MySqlProcessId, 0u);
    const QByteArray home = HttpRequest(stack.WebPort, "/", {}, stack.SiteKey).body;
    EXPECT_EQ(elementText(home, "mysql-port"), "0");
    HttpRequest(stack.WebPort, "/guestbook.php", "name=Bo&message=Stored+in+SQLite", stack.SiteKey);
    const QByteArray book = HttpRequest(stack.WebPort, "/guestbook.php", {}, stack.SiteKey).body;
    EXPECT_EQ(elementText(book, "engine"), "SQLite");
    EXPECT_TRUE(book.contains("Stored in SQLite"));
    const QByteArray log = test::ReadAll(stack.WorkFolder + "/apache-error.log");
    EXPECT_FALSE(log.contains("Unable to load")) << log.toStdString();
    EXPECT_TRUE(test::ReadAll(stack.WorkFolder + "/php.ini").contains(";extension = imap"));
}

// The folder on a read-only medium, in a mount namespace of a child process: the server tree and
// the database files run from copies in the work directory, and the site is copied unless the
// settings say not to.
// Runs the body in a child process that sees the folder on a read-only medium (a mount
// namespace of its own); gives what the body wrote.
QByteArray onReadOnlyMedium(const AppFolder& app, const std::function<QByteArray()>& body) {
    const QByteArray folder = QFile::encodeName(app.dir());
    int results[2];
    if (::pipe(results) != 0) {
        return "no pipe";
    }
    const pid_t child = fork();
    if (child < 0) {
        return "no child";
    }
    if (child == 0) {
        ::close(results[0]);
        QByteArray out;
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount(folder.constData(), folder.constData(), nullptr, MS_BIND, nullptr) != 0 ||
            ::mount(nullptr, folder.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
            out = "no mount namespace";
        } else {
            out = body();
        }
        [[maybe_unused]] const ssize_t written =
            ::write(results[1], out.constData(), static_cast<size_t>(out.size()));
        ::_exit(0);
    }
    ::close(results[1]);
    QByteArray out;
    char buffer[4096];
    ssize_t got = 0;
    while ((got = ::read(results[0], buffer, sizeof buffer)) > 0) {
        out.append(buffer, got);
    }
    ::close(results[0]);
    ::waitpid(child, nullptr, 0);
    return out;
}

TEST(ServerStack, ReadOnlyMediumRunsFromTheWorkDirectory) {
    AppFolder app;
    const QByteArray folder = QFile::encodeName(app.dir());
    const QByteArray out = onReadOnlyMedium(app, [&] {
        QByteArray said;
        ServerStack stack(app.runme());
        const ServerStack::Report report = stack.Start();
        const QString work = stack.WorkFolder;
        said += "outcome=" + QByteArray::number(int(report.outcome)) + "\n";
        said += "bin=" + QFile::encodeName(stack.BinFolder) + "\n";
        said += "apache=" + QFile::encodeName(TSysKit::GetProcessExePath(stack.ApacheProcessId)) + "\n";
        said += "datadir=" + QFile::encodeName(TSysKit::IniRead(stack.MyIniFile, "mysqld", "datadir")) + "\n";
        said += "www=" + QByteArray(TSysKit::FileExists(work + "/www/index.php") ? "copied" : "missing") + "\n";
        said += "serving=" + QByteArray::number(HttpRequest(stack.WebPort, "/guestbook.php", {}, stack.SiteKey).status) + "\n";
        const bool servesCopy = test::ReadAll(work + "/httpd.conf").contains(QFile::encodeName(work + "/www"));
        said += QByteArray("docroot=") + (servesCopy ? "copy" : "other") + "\n";
        stack.Settings().WriteConfig("copyfilestoharddisk", "0");
        stack.RenderHttpdConf();
        said += "docroot0=" +
               QByteArray(test::ReadAll(work + "/httpd.conf").contains("DocumentRoot \"" + folder + "/www\"")
                              ? "app"
                              : "other") +
               "\n";
        stack.Stop();
        return said;
    });

    const QString work = TSysKit::WorkDirOf(app.runme());
    const QByteArray expected = "outcome=0\nbin=" + QFile::encodeName(work + "/bin") +
                                "\napache=" + QFile::encodeName(work + "/bin/apache/apache") +
                                "\ndatadir=" + QFile::encodeName(work + "/data") +
                                "\nwww=copied\nserving=200\ndocroot=copy\n" + "docroot0=app\n";
    EXPECT_EQ(out, expected);
    EXPECT_EQ(test::CountProcessesBelow(work), 0);
}

// On a read-only medium the user's edits stay from one run to the next: the database rows and the
// site's uploads in the work directory's copies. A medium whose data changed (a newer product) is
// copied again; the uploads stay then too.
TEST(ServerStack, ReadOnlyMediumKeepsTheUsersEditsUntilItsDataChange) {
    AppFolder app;
    auto run = [&app](const QByteArray& message) {
        return onReadOnlyMedium(app, [&] {
            ServerStack stack(app.runme());
            const ServerStack::Report report = stack.Start();
            if (!isServing(report)) {
                return "not serving: " + report.message.toUtf8();
            }
            if (!message.isEmpty()) {
                HttpRequest(stack.WebPort, "/guestbook.php", "name=Reader&message=" + message, stack.SiteKey);
                test::WriteAll(stack.WorkFolder + "/www/uploaded.txt", "written by the site");
            }
            const QByteArray book = HttpRequest(stack.WebPort, "/guestbook.php", {}, stack.SiteKey).body;
            QByteArray said = "row=" + QByteArray(book.contains("Written+on+the+CD") || book.contains("Written on the CD") ? "1" : "0");
            said += " upload=" + QByteArray(QFile::exists(stack.WorkFolder + "/www/uploaded.txt") ? "1" : "0");
            stack.Stop();
            return said;
        });
    };
    EXPECT_EQ(run("Written+on+the+CD"), "row=1 upload=1");
    EXPECT_EQ(run({}), "row=1 upload=1") << "a second start keeps them";
    // A newer product on the medium: its database files are taken, the uploads stay.
    test::WriteAll(app.dir() + "/data/newer-product.txt", "new");
    EXPECT_EQ(run({}), "row=0 upload=1");
}

// A web server left running from the work directory's copy of an earlier CD start is ended
// before the new copy replaces its program (a replaced program is no longer found by its path).
TEST(ServerStack, StaleServersOfACdStartAreEndedBeforeTheCopy) {
    AppFolder app;
    auto startAndStop = [&] {
        ServerStack stack(app.runme());
        const bool serving = isServing(stack.Start());
        stack.Stop();
        return QByteArray(serving ? "serving" : "failed");
    };
    ASSERT_EQ(onReadOnlyMedium(app, startAndStop), "serving");
    const QString work = TSysKit::WorkDirOf(app.runme());
    QTemporaryDir scratch;
    const TSysKit::ProcessId stale = startBareApache(work + "/bin/apache/apache", scratch.path());
    ASSERT_TRUE(stale && TSysKit::ProcessExists(stale));
    EXPECT_EQ(onReadOnlyMedium(app, startAndStop), "serving");
    for (int i = 0; i < 50 && TSysKit::ProcessExists(stale); ++i) {
        QThread::msleep(20);
    }
    EXPECT_FALSE(TSysKit::ProcessExists(stale));
}

} // namespace
