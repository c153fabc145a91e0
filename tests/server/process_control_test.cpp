#include "config/directories.h"
#include "server/command_line.h"
#include "server/process_control.h"
#include "server/show_state.h"
#include "server/stale_instances.h"
#include "test_paths.h"

#include <QDir>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <chrono>
#include <csignal>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace TSysKit;
using namespace std::chrono_literals;
using vantrel::test::ReadAll;

namespace {

class ProcessTest : public testing::Test {
protected:
    QTemporaryDir dir;

    // A copy of the test child in a folder of its own, so that its path names only its processes.
    QString copyChild(const QString& folder) {
        const QString target = dir.filePath(folder + "/child");
        EXPECT_TRUE(QDir().mkpath(dir.filePath(folder)));
        EXPECT_TRUE(QFile::copy(vantrel::test::TestChildExe(), target));
        return target;
    }

    ProcessId startSleeper(const QString& program) {
        const ProcessId id =
            RunProgram(program, {"sleep", "20000"}, {}, SW_HIDE, ChildLifetime::TiedToParent);
        EXPECT_NE(id, 0u);
        waitForExe(id, program);
        return id;
    }

    // The id reads as the program once exec has happened.
    static void waitForExe(ProcessId id, const QString& program) {
        const QString canonical = QFileInfo(program).canonicalFilePath();
        for (int i = 0; i < 2000 && GetProcessExePath(id) != canonical; ++i) {
            QThread::msleep(1);
        }
    }

    static QString waitForFile(const QString& file) {
        for (int i = 0; i < 5000 && !QFile::exists(file); ++i) {
            QThread::msleep(1);
        }
        return QString::fromUtf8(ReadAll(file));
    }
};

TEST_F(ProcessTest, ChildGetsSplitParametersAndItsShowState) {
    const QString record = dir.filePath("record.txt");
    const QStringList arguments =
        vantrel::SplitCommandLine("record \"" + record + "\" \"two words\" plain \"quote\"\"d\"");
    EXPECT_EQ(RunProgramAndWait(vantrel::test::TestChildExe(), arguments, dir.path(), SW_SHOWMAXIMIZED, 10s),
              WaitResult::Ended);
    EXPECT_EQ(ReadAll(record), "3\n" + QFile::encodeName(dir.path()) + "\ntwo words\nplain\nquote\"d\n");
}

TEST_F(ProcessTest, MissingFolderIsIgnoredAndMissingProgramGivesNoId) {
    const QString record = dir.filePath("record.txt");
    QDir::setCurrent(AppDir());
    EXPECT_EQ(
        RunProgramAndWait(vantrel::test::TestChildExe(), {"record", record}, dir.filePath("missing"), 0, 10s),
        WaitResult::Ended);
    EXPECT_EQ(ReadAll(record), "0\n" + QFile::encodeName(AppDir()) + "\n");

    EXPECT_EQ(RunProgram(dir.filePath("missing-program"), {}, {}, SW_SHOWNORMAL), 0u);
    EXPECT_EQ(RunProgramAndWait(dir.filePath("missing-program"), {}, {}, SW_SHOWNORMAL),
              WaitResult::NotStarted);
    EXPECT_EQ(RunProgram("\"" + vantrel::test::TestChildExe() + "\"", {"sleep", "1"}, {}, SW_SHOWNORMAL) != 0,
              true);
}

TEST_F(ProcessTest, WaitGivesUpAtItsLimitAndLeavesTheProcessRunning) {
    ProcessId id = 0;
    EXPECT_EQ(
        RunProgramAndWait(vantrel::test::TestChildExe(), {"sleep", "20000"}, {}, SW_SHOWNORMAL, 100ms, &id),
        WaitResult::TimedOut);
    ASSERT_NE(id, 0u);
    EXPECT_TRUE(ProcessExists(id));
    EXPECT_TRUE(KillProcess(id));
    EXPECT_FALSE(ProcessExists(id));
    EXPECT_FALSE(KillProcess(id)); // gone
}

// The servers are asked to stop side by side: two processes that end only once both were asked
// both end by themselves, before their limits.
TEST_F(ProcessTest, ProcessesStopSideBySide) {
    const QString a = dir.filePath("a"), b = dir.filePath("b");
    const ProcessId first = RunProgram(vantrel::test::TestChildExe(), {"stopstep", a, b, a + ".done"}, {}, SW_HIDE);
    const ProcessId second = RunProgram(vantrel::test::TestChildExe(), {"stopstep", b, a, b + ".done"}, {}, SW_HIDE);
    ASSERT_NE(first, 0u);
    ASSERT_NE(second, 0u);
    for (int i = 0; i < 1000 && !(QFile::exists(a + ".ready") && QFile::exists(b + ".ready")); ++i) {
        QThread::msleep(10); // until both wait for their signal
    }
    StopProcesses({{first, 10s}, {second, 10s}});
    EXPECT_FALSE(ProcessExists(first));
    EXPECT_FALSE(ProcessExists(second));
    EXPECT_TRUE(QFile::exists(a + ".done") && QFile::exists(b + ".done")) << "one was killed at its limit";
}

TEST_F(ProcessTest, ProcessesAreFoundByTheirOwnExecutableFile) {
    const QString a = copyChild("a");
    const QString b = copyChild("b");
    const ProcessId a1 = startSleeper(a);
    const ProcessId a2 = startSleeper(a);
    const ProcessId b1 = startSleeper(b);

    TCardinalArray expected{a1, a2};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(FindProcessesByPath(a), expected);
    EXPECT_EQ(FindProcessesByPath(dir.filePath("a/../a/child")), expected);
    EXPECT_EQ(FindProcessesByPath(b), TCardinalArray{b1});
    EXPECT_TRUE(FindProcessesByPath(dir.filePath("c/child")).isEmpty()); // no such file

    // A file put in place of a running one is another file.
    ASSERT_TRUE(QFile::remove(b));
    ASSERT_TRUE(QFile::copy(vantrel::test::TestChildExe(), b));
    EXPECT_TRUE(FindProcessesByPath(b).isEmpty());

    for (ProcessId id : {a1, a2, b1}) {
        EXPECT_TRUE(KillProcess(id));
    }
}

TEST_F(ProcessTest, RelativePathsCountFromTheApplicationDirectory) {
    QTemporaryDir local(AppDir() + "/relative-XXXXXX");
    const QString program = local.filePath("child");
    ASSERT_TRUE(QFile::copy(vantrel::test::TestChildExe(), program));
    const ProcessId id = startSleeper(program);
    QDir::setCurrent("/");
    EXPECT_EQ(FindProcessesByPath(QDir(AppDir()).relativeFilePath(program)), TCardinalArray{id});
    KillProcess(id);
}

TEST_F(ProcessTest, ParentChainsAndAncestors) {
    const QString idFile = dir.filePath("grandchild.txt");
    const ProcessId child = RunProgram(vantrel::test::TestChildExe(), {"parent", idFile, "20000"}, {}, 1,
                                       ChildLifetime::TiedToParent);
    ASSERT_NE(child, 0u);
    const ProcessId grandchild = waitForFile(idFile).trimmed().toUInt();
    ASSERT_NE(grandchild, 0u);
    const auto self = static_cast<ProcessId>(::getpid());

    EXPECT_EQ(ParentProcessId(child), self);
    EXPECT_EQ(ParentProcessId(grandchild), child);
    EXPECT_TRUE(IsAncestorProcess(self, grandchild));
    EXPECT_TRUE(IsAncestorProcess(child, grandchild));
    EXPECT_FALSE(IsAncestorProcess(grandchild, self));
    EXPECT_FALSE(IsAncestorProcess(self, self));
    EXPECT_EQ(ParentProcessId(0x7ffffff0u), 0u);
    EXPECT_TRUE(ListProcessIds().contains(grandchild));

    EXPECT_TRUE(KillProcess(grandchild));
    EXPECT_TRUE(KillProcess(child));
}

TEST_F(ProcessTest, ExistenceOfSpecialIds) {
    EXPECT_TRUE(ProcessExists(0));
    EXPECT_TRUE(ProcessExists(static_cast<ProcessId>(::getpid())));
    EXPECT_FALSE(ProcessExists(0x80000000u));
    EXPECT_FALSE(ProcessExists(0xffffffffu));
    EXPECT_FALSE(KillProcess(0x80000000u));
    EXPECT_EQ(GetProcessExePath(0x7ffffff0u), "");
}

// Ends the process, has its id given to a new process, and checks that KillProcess leaves the new
// one alone.
void expectReusedIdLeftAlone(ProcessId old) {
    ASSERT_EQ(::kill(static_cast<pid_t>(old), SIGKILL), 0);
    for (int i = 0; i < 2000 && ProcessExists(old); ++i) {
        QThread::msleep(1);
    }
    ASSERT_FALSE(ProcessExists(old));
    for (int i = 0; i < 1500 && QFile::exists(QString("/proc/%1").arg(old)); ++i) {
        ::waitpid(static_cast<pid_t>(old), nullptr, WNOHANG); // until reaped, by us or by the handler
        QThread::msleep(2);
    }
    ASSERT_FALSE(QFile::exists(QString("/proc/%1").arg(old)));
    QThread::msleep(30); // the kernel counts start times in ticks of 10 ms
    pid_t reused = -1;
    // Other programs may take the id first; try again a while.
    for (int attempt = 0; attempt < 200 && reused != static_cast<pid_t>(old); ++attempt) {
        std::ofstream("/proc/sys/kernel/ns_last_pid") << old - 1;
        reused = fork();
        if (reused == 0) {
            ::pause();
            ::_exit(0);
        }
        if (reused != static_cast<pid_t>(old)) {
            ::kill(reused, SIGKILL);
            ::waitpid(reused, nullptr, 0);
        }
    }
    ASSERT_EQ(reused, static_cast<pid_t>(old)) << "could not get the id reused";
    EXPECT_FALSE(KillProcess(old));
    EXPECT_EQ(::waitpid(reused, nullptr, WNOHANG), 0); // still running
    ::kill(reused, SIGKILL);
    ::waitpid(reused, nullptr, 0);
}

// An id that the system has given to a new process is not ended in place of the old one.
TEST_F(ProcessTest, ReusedIdIsNotKilled) {
    expectReusedIdLeftAlone(startSleeper(vantrel::test::TestChildExe()));
}

// The same for an id that another program reported (the external browser's helper), guarded when
// it was reported.
TEST_F(ProcessTest, ReusedIdOfAReportedProcessIsNotKilled) {
    const pid_t reported = fork();
    if (reported == 0) {
        ::pause();
        ::_exit(0);
    }
    GuardAgainstReuse(static_cast<ProcessId>(reported));
    expectReusedIdLeftAlone(static_cast<ProcessId>(reported));
}

// A copy started while the first pass ends the old one is ended by the second pass.
TEST_F(ProcessTest, StaleInstancesStartedBetweenPassesAreEnded) {
    const QString server = copyChild("server");
    const QString other = copyChild("other-installation");
    const ProcessId first = startSleeper(server);
    const ProcessId foreign = startSleeper(other);
    const QByteArray serverPath = QFile::encodeName(server);

    std::atomic<pid_t> late{0};
    std::thread starter([&] {
        while (QFile::exists(QString("/proc/%1/exe").arg(first)) && ProcessExists(first)) {
            std::this_thread::sleep_for(100us);
        }
        const pid_t child = fork();
        if (child == 0) {
            ::execl(serverPath.constData(), "child", "sleep", "20000", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        late = child;
    });
    vantrel::KillStaleInstances({server});
    starter.join();

    ASSERT_NE(late.load(), 0);
    // Both were sent their end; a process may take a while to go once killed (under the sanitizers,
    // unmapping its shadow memory does).
    EXPECT_TRUE(WaitUntilAllEnded({static_cast<ProcessId>(late.load()), first}, 10s));
    ::waitpid(late, nullptr, WNOHANG);
    EXPECT_TRUE(ProcessExists(foreign));
    KillProcess(foreign);
}

} // namespace
