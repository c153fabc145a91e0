/*
 * Checks how the server stack turns templates into working config files and picks ports:
 * placeholder substitution with TSysKit::ReplaceText, rendering httpd.conf and php.ini from the
 * bin folder's apache templates into the work folder, commenting out PHP extensions whose files
 * are absent, merging keys into my.ini, and searching for free TCP ports. RenderTest builds a tree
 * under a QTemporaryDir, points XDG_DATA_HOME into it, and sets the stack's folders and ports
 * before each test. Its templates helper writes the two template files that the Render calls then
 * read. Port tests bind real sockets, and one forks a child that gives up root to test privileged
 * ports.
 */
#include "config/directories.h"
#include "config/file_ops.h"
#include "config/ini_file.h"
#include "listening_socket.h"
#include "server/ports.h"
#include "server/server_stack.h"
#include "server/site_key.h"
#include "server/templates.h"
#include "test_paths.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace vantrel;
using test::ReadAll;
using test::WriteAll;

namespace {

TEST(ReplaceText, ReplacesEveryOccurrenceWithoutRescanning) {
    // With true as the last argument the match ignores case, so all three spellings match the
    // upper-case pattern; with false only the exact spelling is replaced.
    EXPECT_EQ(TSysKit::ReplaceText("a $port$ b $PORT$ c $Port$", "$PORT$", "80", true), "a 80 b 80 c 80");
    EXPECT_EQ(TSysKit::ReplaceText("$PORT$ $port$", "$PORT$", "80", false), "80 $port$");
    // Replacement text is not rescanned: each of the two x becomes xx, giving four, instead of
    // looping on the x inside the replacement.
    EXPECT_EQ(TSysKit::ReplaceText("xx", "x", "xx", true), "xxxx");
    // Bytes that are not valid UTF-8 surround the match and pass through unchanged; the literal is
    // split so the hex escape does not swallow the digit that follows it.
    EXPECT_EQ(TSysKit::ReplaceText("\xe9$IP$\xff", "$ip$", "1.2.3.4", true), "\xe9"
                                                                             "1.2.3.4\xff");
}

// A small server tree with templates of our own, in a folder beside a fake executable.
class RenderTest : public testing::Test {
protected:
    QTemporaryDir dir;
    ServerStack stack{dir.filePath("app/runme")};

    void SetUp() override {
        // Per-user data the code finds through XDG_DATA_HOME then stays inside the temporary dir;
        // TearDown unsets the variable again.
        qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath("data")));
        QDir().mkpath(dir.filePath("app/bin/apache"));
        // The executable only has to exist at this path; its content is empty.
        WriteAll(dir.filePath("app/runme"), "");
        // WorkDirOf derives the work folder from the executable path; the tests read every
        // rendered file from there.
        stack.WorkFolder = TSysKit::WorkDirOf(dir.filePath("app/runme"));
        stack.BinFolder = dir.filePath("app/bin");
        stack.WebPort = 8123;
        stack.MySqlPort = 3307;
        // Writes the config ini before any test reads or changes settings, such as the ip key in
        // the loopback test.
        stack.Settings().ExtractConfigIni();
    }
    void TearDown() override { qunsetenv("XDG_DATA_HOME"); }
    // Writes both templates to bin/apache, where RenderHttpdConf and RenderPhpIni read them.
    void templates(const QByteArray& httpd, const QByteArray& php) {
        WriteAll(stack.BinFolder + "/apache/httpd.conf", httpd);
        WriteAll(stack.BinFolder + "/apache/php.ini", php);
    }
};

TEST_F(RenderTest, PlaceholdersInAnyCaseAndOtherBytesUntouched) {
    templates("root $phprc$|$BinDir$|$ip$:$Port$|$DOCROOT$\r\n\xc3\xa9\xff\n",
              "w=$PHPRC$ b=$BINDIR$ m=$mysqlport$ s=[$SENDMAILEXE$] $UNKNOWN$");
    // The render returns the path of the file it wrote in the work folder.
    EXPECT_EQ(stack.RenderHttpdConf(), stack.WorkFolder + "/httpd.conf");
    EXPECT_EQ(ReadAll(stack.WorkFolder + "/httpd.conf"),
              "root " + QFile::encodeName(stack.WorkFolder + "|" + stack.BinFolder) + "|127.0.0.1:8123|" +
                  QFile::encodeName(dir.filePath("app/www")) + "\r\n\xc3\xa9\xff\n");
    EXPECT_EQ(stack.RenderPhpIni(), stack.WorkFolder + "/php.ini");
    // An unknown placeholder is left as written, and with no sendmail file in bin/apache
    // $SENDMAILEXE$ renders empty.
    EXPECT_EQ(ReadAll(stack.WorkFolder + "/php.ini"), "w=" + QFile::encodeName(stack.WorkFolder) +
                                                          " b=" + QFile::encodeName(stack.BinFolder) +
                                                          " m=3307 s=[] $UNKNOWN$");
    // Once bin/apache/sendmail exists its full path fills the placeholder, and a MySQL port of
    // zero still renders as 0.
    WriteAll(stack.BinFolder + "/apache/sendmail", "#!/bin/sh\n");
    stack.MySqlPort = 0;
    stack.RenderPhpIni();
    EXPECT_EQ(ReadAll(stack.WorkFolder + "/php.ini"),
              "w=" + QFile::encodeName(stack.WorkFolder) + " b=" + QFile::encodeName(stack.BinFolder) +
                  " m=0 s=[" + QFile::encodeName(stack.BinFolder) + "/apache/sendmail] $UNKNOWN$");
}

TEST_F(RenderTest, OnlyTheLoopbackAddressKeepsTheServerLocal) {
    templates("$IP$", "");
    const struct {
        const char* ip;
        QByteArray rendered;
    } cases[] = {{"127.0.0.1", "127.0.0.1"},
                 {"all", "0.0.0.0"},
                 {"0.0.0.0", "0.0.0.0"},
                 {"", "0.0.0.0"},
                 {"127.0.0.2", "0.0.0.0"}};
    for (const auto& c : cases) {
        // Each case rewrites the ip setting and renders again, so the output reflects only that
        // case.
        stack.Settings().WriteConfig("ip", c.ip);
        stack.RenderHttpdConf();
        EXPECT_EQ(ReadAll(stack.WorkFolder + "/httpd.conf"), c.rendered) << c.ip;
    }
}

// Only extensions whose files the tree holds are loaded; every other line stays as it was.
TEST(DropAbsentExtensions, CommentsOutOnlyTheMissingOnes) {
    QTemporaryDir dir;
    WriteAll(dir.filePath("gd.so"), "");
    WriteAll(dir.filePath("opcache.so"), "");
    // Covers CRLF and LF lines, an upper-case key with a quoted file name, a zend_extension given
    // an absolute path, a line already commented out, and extension_dir, which is not an extension
    // line.
    const QByteArray ini = "[PHP]\r\nextension = gd\r\nextension=imap\r\nEXTENSION = \"gd.so\"\n"
                           "zend_extension = opcache\nzend_extension=" + QFile::encodeName(dir.filePath("none.so")) +
                           "\n;extension = curl\nextension_dir = \"x\"\nextension = mysqli";
    // Commented out are imap, the absolute none.so and mysqli, which have no file in dir; gd and
    // opcache are found with or without the .so suffix and stay.
    const QByteArray expected = "[PHP]\r\nextension = gd\r\n;extension=imap\r\nEXTENSION = \"gd.so\"\n"
                                "zend_extension = opcache\n;zend_extension=" + QFile::encodeName(dir.filePath("none.so")) +
                                "\n;extension = curl\nextension_dir = \"x\"\n;extension = mysqli";
    // The second argument is the folder searched for extension files.
    EXPECT_EQ(TSysKit::DropAbsentExtensions(ini, dir.path()), expected);
}

TEST_F(RenderTest, MissingTemplateLeavesTheEarlierOutput) {
    templates("first", "first");
    stack.RenderHttpdConf();
    // With the template gone the render still returns the output path and keeps the earlier output
    // instead of emptying it.
    QFile::remove(stack.BinFolder + "/apache/httpd.conf");
    EXPECT_EQ(stack.RenderHttpdConf(), stack.WorkFolder + "/httpd.conf");
    EXPECT_EQ(ReadAll(stack.WorkFolder + "/httpd.conf"), "first");
}

TEST_F(RenderTest, MyIniChangesOnlyItsOwnKeys) {
    const QString myIni = stack.WorkFolder + "/my.ini";
    // An existing my.ini with CRLF lines, a client section and an extra mysqld key that must
    // survive the write.
    WriteAll(myIni, "[client]\r\nuser=me\r\n[mysqld]\r\nport=1\r\nmax_connections=20\r\n");
    EXPECT_EQ(stack.WriteMyIni(), myIni);
    EXPECT_EQ(TSysKit::IniRead(myIni, "client", "user"), "me");
    EXPECT_EQ(TSysKit::IniRead(myIni, "mysqld", "max_connections"), "20");
    // port is overwritten with MySqlPort, and bind-address, basedir, datadir and socket are set
    // from the tree.
    EXPECT_EQ(TSysKit::IniRead(myIni, "mysqld", "port"), "3307");
    EXPECT_EQ(TSysKit::IniRead(myIni, "mysqld", "bind-address"), "127.0.0.1");
    EXPECT_EQ(TSysKit::IniRead(myIni, "mysqld", "basedir"), stack.BinFolder + "/mysql");
    EXPECT_EQ(TSysKit::IniRead(myIni, "mysqld", "datadir"), dir.filePath("app/data"));
    EXPECT_EQ(TSysKit::IniRead(myIni, "mysqld", "socket"), stack.WorkFolder + "/mysql.sock");
    // datadir is stored quoted with CRLF kept; IniRead above returns it without the quotes.
    EXPECT_TRUE(
        ReadAll(myIni).contains("datadir=\"" + QFile::encodeName(dir.filePath("app/data")) + "\"\r\n"));
}

TEST(Ports, TakenPortsMoveTheSearchUp) {
    // A positive result is a port found free on the loopback, searching up from 20000.
    const int free = TSysKit::FindFreePort(20000, true);
    ASSERT_GT(free, 0);
    // A free starting port is returned as it is.
    EXPECT_EQ(TSysKit::FindFreePort(free, true), free);
    // Holding a listener on that port makes the same search move to a higher one.
    test::ListeningSocket taken(free);
    ASSERT_TRUE(taken.listening());
    EXPECT_TRUE(TSysKit::IsPortInUse(free, true));
    EXPECT_TRUE(TSysKit::IsPortInUse(free, false)); // all interfaces include the loopback
    EXPECT_GT(TSysKit::FindFreePort(free, true), free);
    // Ports outside 0..65535 count as in use, so the search from 65536 finds none and returns -1.
    EXPECT_TRUE(TSysKit::IsPortInUse(-1, true));
    EXPECT_TRUE(TSysKit::IsPortInUse(65536, true));
    EXPECT_EQ(TSysKit::FindFreePort(65536, true), -1);
    EXPECT_EQ(TSysKit::FindFreePort(-3, true), 0); // counts up to 0, which any system accepts
}

TEST(Ports, LastPortTakenGivesNone) {
    test::ListeningSocket last(65535);
    // If binding 65535 fails, the port must already be held by another listener, so the search
    // still has nowhere to go.
    if (!last.listening()) {
        ASSERT_TRUE(TSysKit::IsPortInUse(65535, true)); // someone else has it
    }
    EXPECT_EQ(TSysKit::FindFreePort(65535, true), -1);
}

// A normal user cannot listen below the system's first unprivileged port.
TEST(Ports, PrivilegedPortsAreSkippedForANormalUser) {
    // Read before forking; the child judges the port it gets against this threshold.
    const int firstUnprivileged = ReadAll("/proc/sys/net/ipv4/ip_unprivileged_port_start").trimmed().toInt();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The group is dropped first, since after setuid a normal user can no longer change its
        // group; exit code 200 marks a failed drop, distinct from a wrong port.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) {
            ::_exit(200);
        }
        // Searching from 80 must land at or just above the first unprivileged port (within 100 of
        // it) and never below 80.
        const int port = TSysKit::FindFreePort(80, true);
        ::_exit(port >= firstUnprivileged && port >= 80 && port < firstUnprivileged + 100 ? 0 : 1);
    }
    int status = 0;
    // WEXITSTATUS yields the child's code: 0 pass, 1 wrong port, 200 could not drop root.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "first unprivileged port " << firstUnprivileged;
}

} // namespace

// A User line as the program's user; none as root, whose workers stay root.
TEST(WorkerUser, IsTheProgramsUser) {
    // Ids are written with a leading # and one per line, user first and then group.
    EXPECT_EQ(TSysKit::WorkerUserLines(1000, 1001), "User #1000\nGroup #1001\n");
    EXPECT_TRUE(TSysKit::WorkerUserLines(0, 0).isEmpty());
}

// The site's guard names the hosts a browser sends: on port 80 the Host header carries no port
// (a rebranded copy's default port); the windows' stable port beside the server's real one.
TEST(SiteGuard, NamesTheHostsABrowserSends) {
    // With 80 among the ports, both ports give host:port names and 80 adds the portless names as
    // well.
    const QByteArray on80 = SiteGuardBlock("abc", {81, 80});
    for (const char* host : {"'127.0.0.1:80'", "'localhost:80'", "'127.0.0.1'", "'localhost'", "'127.0.0.1:81'"}) {
        EXPECT_TRUE(on80.contains(host)) << host;
    }
    const QByteArray on8080 = SiteGuardBlock("abc", {8080, 8080});
    // The same port given twice is listed once, as exactly these two names in this order.
    EXPECT_TRUE(on8080.contains("{'127.0.0.1:8080', 'localhost:8080'}")) << on8080.toStdString();
    // An empty key gives an empty block whatever the ports.
    EXPECT_TRUE(SiteGuardBlock({}, {8080}).isEmpty()) << "no key, no guard (a site shared on the network)";
}
