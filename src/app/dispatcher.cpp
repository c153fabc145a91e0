/*
 * Decides from argv alone, before any library is loaded, how a start goes on. ChooseStartMode
 * picks window, relaunch or command-line mode. ChooseCommand matches argument 1, lowered for ASCII
 * only, against the rule table; the matching rule then needs enough arguments and existing files
 * in its leading slots, or the result is Command::None.
 */
#include "dispatcher.h"

#include <algorithm>

#include <sys/stat.h>

namespace vantrel {
namespace {

// Only A to Z are lowered; other letters of the word stay as they are.
std::string asciiLower(std::string word) {
    std::transform(word.begin(), word.end(), word.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; });
    return word;
}

bool isFile(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

struct CommandRule {
    const char* word;
    Command command;
    std::size_t minimumCount; // arguments after the executable
    std::size_t filesToCheck; // arguments 2 .. 1 + filesToCheck must name existing files
};

constexpr CommandRule Rules[] = {
    {"downsize", Command::DownSize, 7, 0}, {"splash", Command::Splash, 2, 1},
    {"/setup", Command::Setup, 2, 1},      {"/config", Command::Config, 3, 2},
    {"/icon", Command::Icon, 3, 2},        {"/splash", Command::SplashImage, 3, 2},
};

} // namespace

StartMode ChooseStartMode(const std::vector<std::string>& arguments, std::uint16_t showState) {
    if (arguments.size() > 1) {
        return StartMode::CommandLine;
    }
    // A show state of 1 gives Relaunch, which starts again with 6001; that start gives Window.
    return showState >= RelaunchOffset ? StartMode::Window : StartMode::Relaunch;
}

Command ChooseCommand(const std::vector<std::string>& arguments) {
    if (arguments.size() < 2) {
        return Command::None;
    }
    const std::string word = asciiLower(arguments[1]);
    const std::size_t count = arguments.size() - 1;
    for (const CommandRule& rule : Rules) {
        if (word != rule.word) {
            continue;
        }
        // A matched word with too few arguments ends the search at once; no later rule is tried.
        if (count < rule.minimumCount) {
            return Command::None;
        }
        // In each rule minimumCount is at least filesToCheck + 1, so once the count check passes,
        // arguments[i] is always in range.
        for (std::size_t i = 2; i < 2 + rule.filesToCheck; ++i) {
            if (!isFile(arguments[i])) {
                return Command::None;
            }
        }
        return rule.command;
    }
    return Command::None;
}

} // namespace vantrel
