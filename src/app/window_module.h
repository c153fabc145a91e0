#pragma once

namespace vantrel {

// Loads the window mode from the program file and runs it; a program file without it (damaged)
// says so and ends with exit code 1.
int RunWindowModule(int& argc, char** argv);

} // namespace vantrel
