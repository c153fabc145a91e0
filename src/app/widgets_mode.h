#pragma once

#include <QString>

namespace vantrel {

// The modes that show plain windows (the splash, the error boxes of a start that cannot go on) are
// built as a module that the program file carries in this section, as the window mode is: the
// program itself starts with Qt Core alone, so that its commands and its relaunch load no GUI
// library.
inline constexpr char WidgetsModuleSection[] = ".vantrel_widgets";
inline constexpr char SplashModeEntry[] = "vantrel_splash_mode";
inline constexpr char ErrorBoxEntry[] = "vantrel_error_box";
using SplashModeFunction = void(int* argc, char** argv);
using ErrorBoxFunction = void(const QString* caption, const QString* text);

} // namespace vantrel
