/*
 * Mounts a small tmpfs as a medium of its own, puts a program file on it, and watches it with
 * TMediumWatch. It checks that the gone signal fires exactly once, and only when that medium is
 * detached, not when some other medium comes and goes. Both mount and umount need root.
 */
#include "event_loop.h"
#include "server/medium_watch.h"
#include "test_paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vantrel;

namespace {

// Gives mount's exit status; QProcess::execute returns -2 if the program cannot be started and -1
// if it crashes.
int mount(const QStringList& arguments) {
    return QProcess::execute("mount", arguments);
}

// A medium of its own (a tmpfs) holding a program file, taken away the way a pulled stick goes.
TEST(MediumWatch, ReportsOnlyWhenTheProgramsMediumGoes) {
    test::EventLoop loop;

    QTemporaryDir root;
    const QString medium = root.filePath("medium");
    const QString other = root.filePath("other");
    ASSERT_TRUE(QDir().mkpath(medium) && QDir().mkpath(other));
    ASSERT_EQ(mount({"-t", "tmpfs", "-o", "size=1m", "vantrel-test", medium}), 0) << "tmpfs cannot be mounted";
    const QString program = medium + "/app/runme";
    ASSERT_TRUE(QDir().mkpath(medium + "/app"));
    test::WriteAll(program, "program");
    EXPECT_TRUE(TSysKit::IsVolumeReadable(program));

    TMediumWatch watch(program);
    int reports = 0;
    QObject::connect(&watch, &TMediumWatch::gone, [&reports] { ++reports; });
    // Keeps processing events for the given time, so the watch can notice the change and deliver
    // its signal.
    auto settle = [](int ms) {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < ms) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        }
    };

    // Another medium comes and goes: the program's is still there.
    ASSERT_EQ(mount({"-t", "tmpfs", "-o", "size=1m", "vantrel-test", other}), 0);
    ASSERT_EQ(QProcess::execute("umount", {other}), 0);
    settle(500);
    EXPECT_EQ(reports, 0);

    // A lazy unmount detaches the medium at once even while it is still in use, as a pulled stick
    // would.
    ASSERT_EQ(QProcess::execute("umount", {"-l", medium}), 0);
    settle(1000);
    EXPECT_FALSE(TSysKit::IsVolumeReadable(program));
    // Exactly one report: the earlier mount and unmount of the other folder added none.
    EXPECT_EQ(reports, 1);
}

} // namespace
