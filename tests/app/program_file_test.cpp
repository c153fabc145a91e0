#include "server/process_control.h"
#include "server/show_state.h"
#include "test_paths.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {

using vantrel::test::ReadAll;

// The libraries of Qt that a running process has loaded, by file name.
QStringList qtLibrariesOf(qint64 pid) {
    QStringList found;
    for (const QByteArray& line : ReadAll(QStringLiteral("/proc/%1/maps").arg(pid)).split('\n')) {
        const QString file = QString::fromLocal8Bit(line.mid(line.lastIndexOf('/') + 1));
        if (file.startsWith(QLatin1String("libQt6")) && !found.contains(file.section('.', 0, 0))) {
            found.append(file.section('.', 0, 0));
        }
    }
    found.sort();
    return found;
}

// Waits until the process has loaded the library, or has ended.
bool loads(QProcess& process, const QString& library) {
    process.waitForStarted();
    for (int i = 0; i < 500 && process.state() == QProcess::Running; ++i) {
        if (qtLibrariesOf(process.processId()).contains(library)) {
            return true;
        }
        process.waitForFinished(10);
    }
    return false;
}

struct ProgramFile : ::testing::Test {
    QTemporaryDir dir;
    QString runme = dir.filePath("runme");
    QProcess program;

    void SetUp() override { ASSERT_TRUE(QFile::copy(vantrel::test::VantrelExe(), runme)); }
    void TearDown() override {
        program.kill();
        program.waitForFinished();
    }
    // Window mode at once, without the relaunch.
    void startWindowMode(QProcessEnvironment environment) {
        environment.insert(TSysKit::ShowStateVariable, "6001");
        environment.insert("XDG_DATA_HOME", dir.filePath("data"));
        program.setProcessEnvironment(environment);
        program.start(runme, {});
    }
    void removeWindowModule() {
        ASSERT_EQ(QProcess::execute("objcopy", {"--remove-section", ".vantrel_window", runme}), 0);
    }
};

// A command starts with Qt Core alone, a patch command without any Qt library: each waits here
// for a target that another process holds.
TEST_F(ProgramFile, CommandsStartWithoutTheGuiLibraries) {
    QFile held(dir.filePath("target"));
    ASSERT_TRUE(held.open(QIODevice::WriteOnly));
    const QString settings = dir.filePath("settings.ini");
    ASSERT_TRUE(vantrel::test::WriteAll(settings, "[INI]\r\n"));
    const struct {
        QStringList arguments;
        QStringList libraries;
    } cases[] = {
        {{"/setup", held.fileName()}, {"libQt6Core"}},
        {{"/config", held.fileName(), settings}, {}},
    };
    for (const auto& each : cases) {
        QProcess command;
        command.start(runme, each.arguments);
        ASSERT_TRUE(command.waitForStarted());
        QThread::msleep(300);
        EXPECT_EQ(command.state(), QProcess::Running) << "waiting for the target";
        EXPECT_EQ(qtLibrariesOf(command.processId()), each.libraries) << each.arguments.join(' ').toStdString();
        command.kill();
        command.waitForFinished();
    }
}

// A start that cannot go on shows its message box from the module that the program file carries.
TEST_F(ProgramFile, AnErrorBoxLoadsTheGuiFromTheProgramFile) {
    removeWindowModule();
    startWindowMode(QProcessEnvironment::systemEnvironment());
    ASSERT_TRUE(loads(program, "libQt6Widgets"));
    QThread::msleep(200);
    EXPECT_EQ(program.state(), QProcess::Running); // waiting at its message box
    EXPECT_FALSE(qtLibrariesOf(program.processId()).contains("libQt6WebEngineCore"));
}

// Without a display the message goes to standard error.
TEST_F(ProgramFile, WithoutADisplayTheErrorGoesToStandardError) {
    removeWindowModule();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("DISPLAY");
    environment.remove("WAYLAND_DISPLAY");
    startWindowMode(environment);
    ASSERT_TRUE(program.waitForFinished(10000));
    EXPECT_EQ(program.exitCode(), 1);
    EXPECT_EQ(program.readAllStandardError().trimmed(),
              "Error: The program's window cannot be loaded: no section .vantrel_window");
}

} // namespace
