#pragma once

// Everything the program does beyond the patch commands needs Qt: it is built as a module that
// the program file carries in this section (see LoadEmbeddedModule), with these entries. So the
// program file itself loads no Qt library, and a patch command runs without one.
namespace vantrel {

inline constexpr char ProgramModuleSection[] = ".vantrel_program";
inline constexpr char ProgramModuleEntry[] = "vantrel_program_main";
inline constexpr char StartupErrorEntry[] = "vantrel_startup_error";
using ProgramMainFunction = int(int* argc, char** argv);
using StartupErrorFunction = void(const char* caption, const char* text);

// Loads the module and runs the program's start in it; its exit code.
int RunProgramModule(int& argc, char** argv);
// The message box of an error that ends a start (shown by the module; on standard error when the
// module cannot be loaded).
void ShowErrorThroughProgramModule(const char* caption, const char* text);

} // namespace vantrel
