#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Which mode a start runs, decided from the command line before any library is loaded.
namespace vantrel {

// The modes a start can run, decided before any window exists.
enum class StartMode {
    Window,      // no arguments, show state of 6000 or more
    Relaunch,    // no arguments, smaller show state: start again with the show state raised by 6000
    CommandLine, // one or more arguments: a command-line mode, then the process ends
};

inline constexpr std::uint16_t RelaunchOffset = 6000;

// arguments[0] is the executable, as in argv.
StartMode ChooseStartMode(const std::vector<std::string>& arguments, std::uint16_t showState);

// The command-line modes. Which one runs depends on the mode word (argument 1, in any letter
// case), the number of arguments and whether the named files exist.
enum class Command { None, DownSize, Splash, Setup, Config, Icon, SplashImage };

Command ChooseCommand(const std::vector<std::string>& arguments);

} // namespace vantrel
