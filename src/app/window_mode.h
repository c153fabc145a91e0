#pragma once

namespace vantrel {

// The main window that owns the server stack; returns the exit code of its message loop.
int RunWindowMode(int& argc, char** argv);

// The window mode is built as a module that the program file carries in this section, with this
// entry (see RunWindowModule): only the window's process loads the web engine.
inline constexpr char WindowModuleSection[] = ".vantrel_window";
inline constexpr char WindowModuleEntry[] = "vantrel_window_mode";
using WindowModeEntry = int(int* argc, char** argv);

} // namespace vantrel
