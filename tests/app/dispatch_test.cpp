/*
 * Checks how the program picks its start mode and its command from the command line and the show
 * state, how the show state is read from the environment, and that the built program ends cleanly
 * for command lines it cannot run. Each fixture test gets a temporary folder holding an existing
 * Config.ini, and argument lists are given a fixed program path in front, so the choosers see argv
 * as the program would.
 */
#include "app/dispatcher.h"
#include "server/show_state.h"
#include "test_paths.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vantrel;

namespace {

class DispatchTest : public testing::Test {
protected:
    QTemporaryDir dir;
    QString existing;
    void SetUp() override {
        existing = dir.filePath("Config.ini");
        ASSERT_TRUE(test::WriteAll(existing, "[INI]\r\n"));
    }
    // The first element stands in argv[0]; the listed words become argv[1] onward, and that path
    // is never opened.
    static std::vector<std::string> line(const QStringList& arguments) {
        std::vector<std::string> all{"/opt/app/runme"};
        for (const QString& argument : arguments) {
            all.push_back(argument.toStdString());
        }
        return all;
    }
};

// With no arguments, 6000 and 6007 give Window while 5999 and 0 give Relaunch; any argument at all
// gives CommandLine.
TEST_F(DispatchTest, StartModeFollowsArgumentsAndShowState) {
    EXPECT_EQ(ChooseStartMode(line({}), 6000), StartMode::Window);
    EXPECT_EQ(ChooseStartMode(line({}), 6007), StartMode::Window);
    EXPECT_EQ(ChooseStartMode(line({}), 5999), StartMode::Relaunch);
    EXPECT_EQ(ChooseStartMode(line({}), 0), StartMode::Relaunch);
    EXPECT_EQ(ChooseStartMode(line({"anything"}), 6001), StartMode::CommandLine);
}

// Command words match whatever their case; downsize needs six more words (five fail), each file a
// command names must exist, words after /icon's two files are allowed, and a word with an extra
// letter matches nothing.
TEST_F(DispatchTest, CommandsNeedTheirWordCountAndFiles) {
    const QString missing = dir.filePath("missing");
    const struct {
        QStringList arguments;
        Command expected;
    } cases[] = {
        {{"downsize", "1", "1", "1", "1", "1", "1"}, Command::DownSize},
        {{"DownSize", "1", "1", "1", "1", "1"}, Command::None},
        {{"SPLASH", existing}, Command::Splash},
        {{"splash", missing}, Command::None},
        {{"splash"}, Command::None},
        {{"/SETUP", existing}, Command::Setup},
        {{"/setup", missing}, Command::None},
        {{"/config", existing, existing}, Command::Config},
        {{"/config", existing}, Command::None},
        {{"/Config", existing, missing}, Command::None},
        {{"/icon", existing, existing, "extra"}, Command::Icon},
        {{"/splash", existing, existing}, Command::SplashImage},
        {{"/splash", missing, existing}, Command::None},
        {{"unknown", existing, existing}, Command::None},
        {{"splash\u00c9", existing}, Command::None},
    };
    for (const auto& c : cases) {
        // The joined arguments name the failing case in the message.
        EXPECT_EQ(ChooseCommand(line(c.arguments)), c.expected) << c.arguments.join(' ').toStdString();
    }
}

TEST(ShowState, ReadFromTheEnvironment) {
    const struct {
        const char* value;
        std::uint16_t expected;
    } cases[] = {{"6001", 6001}, {"0", 0}, {"abc", 1}, {"", 1}, {"70000", 1}, {" 3 ", 3}};
    for (const auto& c : cases) {
        qputenv(TSysKit::ShowStateVariable, c.value);
        EXPECT_EQ(TSysKit::StartupShowState(), c.expected) << c.value;
    }
    // Unset afterwards so no later test sees the last value; unset also reads as 1.
    qunsetenv(TSysKit::ShowStateVariable);
    EXPECT_EQ(TSysKit::StartupShowState(), 1);
}

// The real program: command lines that match no mode end at once, with exit code 0 and nothing
// written anywhere.
TEST_F(DispatchTest, ProgramEndsAtOnceForCommandsItCannotRun) {
    QTemporaryDir home;
    const QStringList lines[] = {
        {"downsize", "a", "b", "c"}, {"SPLASH", "/missing"}, {"/config", "x"}, {"frobnicate"}, {"/setup"},
    };
    for (const QStringList& arguments : lines) {
        QProcess program;
        // HOME, the data, runtime and temporary folders all point into an empty temporary folder,
        // so the emptiness check below shows that nothing was written.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("HOME", home.path());
        environment.insert("XDG_DATA_HOME", home.filePath("data"));
        environment.insert("XDG_RUNTIME_DIR", home.filePath("run"));
        environment.insert("TMPDIR", home.filePath("tmp"));
        program.setProcessEnvironment(environment);
        program.start(test::VantrelExe(), arguments);
        ASSERT_TRUE(program.waitForFinished(10000)) << arguments.join(' ').toStdString();
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0);
        EXPECT_TRUE(QDir(home.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    }
}

} // namespace
