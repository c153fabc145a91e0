#include "server/process_control.h"
#include "server/show_state.h"
#include "test_paths.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {

QByteArray environmentOf(TSysKit::ProcessId id) {
    return vantrel::test::ReadAll(QStringLiteral("/proc/%1/environ").arg(id));
}

// A start with a show state below 6000 starts the program once more, detached, with the show
// state raised by 6000, and ends. The relaunched copy then runs window mode (its start fails
// without a server tree and waits at its message box, which gives the test time to look at it).
TEST(Relaunch, StartsOnceMoreWithTheRaisedShowState) {
    QTemporaryDir dir;
    const QString runme = dir.filePath("runme");
    ASSERT_TRUE(QFile::copy(vantrel::test::VantrelExe(), runme));
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(TSysKit::ShowStateVariable, "5999");
    environment.insert("XDG_DATA_HOME", dir.filePath("data"));
    environment.insert("XDG_RUNTIME_DIR", dir.path());
    program.setProcessEnvironment(environment);
    program.start(runme, {});
    ASSERT_TRUE(program.waitForFinished(10000));
    EXPECT_EQ(program.exitCode(), 0);

    // Window mode shows itself by its show state; the splash it starts has a show state of 1.
    auto windowModes = [&runme] {
        TSysKit::TCardinalArray found;
        for (const TSysKit::ProcessId id : TSysKit::FindProcessesByPath(runme)) {
            for (const QByteArray& variable : environmentOf(id).split('\0')) {
                if (variable.startsWith("VANTREL_SHOW_STATE=") && variable.mid(19).toInt() >= 6000) {
                    found.append(id);
                }
            }
        }
        // A child that the window forks runs the same file until it has started its own program.
        TSysKit::TCardinalArray relaunches;
        for (const TSysKit::ProcessId id : found) {
            if (!found.contains(TSysKit::ParentProcessId(id))) {
                relaunches.append(id);
            }
        }
        return relaunches;
    };
    TSysKit::TCardinalArray relaunched;
    for (int i = 0; i < 500 && relaunched.isEmpty(); ++i) {
        QThread::msleep(10);
        relaunched = windowModes();
    }
    ASSERT_EQ(relaunched.size(), 1);
    EXPECT_TRUE(environmentOf(relaunched.first()).split('\0').contains("VANTREL_SHOW_STATE=11999"));
    QThread::msleep(300);
    EXPECT_EQ(windowModes(), relaunched); // no second relaunch
    for (const TSysKit::ProcessId id : TSysKit::FindProcessesByPath(runme)) {
        TSysKit::KillProcess(id);
    }
}

} // namespace
