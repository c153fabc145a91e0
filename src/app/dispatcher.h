#pragma once

#include <QStringList>

#include <cstdint>

namespace vantrel {

// The modes a start can run, decided before any window exists.
enum class StartMode {
    Window,      // no arguments, show state of 6000 or more
    Relaunch,    // no arguments, smaller show state: start again with the show state raised by 6000
    CommandLine, // one or more arguments: a command-line mode, then the process ends
};

inline constexpr std::uint16_t RelaunchOffset = 6000;

StartMode ChooseStartMode(const QStringList& arguments, std::uint16_t showState);

// The command-line modes. Which one runs depends on the mode word (argument 1, in any letter
// case), the number of arguments and whether the named files exist.
enum class Command { None, DownSize, Splash, Setup, Config, Icon, SplashImage };

// arguments[0] is the executable, as in argv.
Command ChooseCommand(const QStringList& arguments);

} // namespace vantrel
