#pragma once

#include <QString>

namespace vantrel {

// The plain-window modes, loaded from the program file when they are needed (see widgets_mode.h).
// The splash mode shows nothing, and loads nothing, when [INI] showsplash of the settings file is
// "0".
// A program file without them (damaged) shows nothing and says why on standard error: the splash
// mode then ends at once, and ShowErrorBox returns false.
void RunSplashModule(int& argc, char** argv, const QString& configIni);
bool ShowErrorBox(const QString& caption, const QString& text);

} // namespace vantrel
