#include "dispatcher.h"

#include "../config/file_ops.h"

namespace vantrel {
namespace {

// Only A to Z are lowered; other letters of the word stay as they are.
QString asciiLower(const QString& word) {
    QString lowered = word;
    for (QChar& c : lowered) {
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) {
            c = QChar(c.unicode() + ('a' - 'A'));
        }
    }
    return lowered;
}

struct CommandRule {
    const char* word;
    Command command;
    qsizetype minimumCount; // arguments after the executable
    qsizetype filesToCheck; // arguments 2 .. 1 + filesToCheck must name existing files
};

constexpr CommandRule Rules[] = {
    {"downsize", Command::DownSize, 7, 0}, {"splash", Command::Splash, 2, 1},
    {"/setup", Command::Setup, 2, 1},      {"/config", Command::Config, 3, 2},
    {"/icon", Command::Icon, 3, 2},        {"/splash", Command::SplashImage, 3, 2},
};

} // namespace

StartMode ChooseStartMode(const QStringList& arguments, std::uint16_t showState) {
    if (arguments.size() > 1) {
        return StartMode::CommandLine;
    }
    return showState >= RelaunchOffset ? StartMode::Window : StartMode::Relaunch;
}

Command ChooseCommand(const QStringList& arguments) {
    if (arguments.size() < 2) {
        return Command::None;
    }
    const QString word = asciiLower(arguments.at(1));
    const qsizetype count = arguments.size() - 1;
    for (const CommandRule& rule : Rules) {
        if (word != QLatin1String(rule.word)) {
            continue;
        }
        if (count < rule.minimumCount) {
            return Command::None;
        }
        for (qsizetype i = 2; i < 2 + rule.filesToCheck; ++i) {
            if (!TSysKit::FileExists(arguments.at(i))) {
                return Command::None;
            }
        }
        return rule.command;
    }
    return Command::None;
}

} // namespace vantrel
