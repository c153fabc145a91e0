#pragma once

namespace vantrel {

// The main window that owns the server stack; returns the exit code of its message loop.
int RunWindowMode(int& argc, char** argv);

} // namespace vantrel
