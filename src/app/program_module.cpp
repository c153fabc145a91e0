/*
 * Loads the program module from its section and calls one of its two entries. RunProgramModule
 * passes argc by address so the module can change it; ShowErrorThroughProgramModule falls back to
 * standard error when loading fails.
 */
#include "program_module.h"

#include "../config/start_trace.h"
#include "embedded_module.h"

#include <cstdio>

namespace vantrel {
namespace {

template <typename Function>
Function* loadEntry(const char* name) {
    return platform::LoadModuleEntry<Function>(ProgramModuleSection, name, "The program cannot be loaded");
}

} // namespace

int RunProgramModule(int& argc, char** argv) {
    auto* entry = loadEntry<ProgramMainFunction>(ProgramModuleEntry);
    if (!entry) {
        return 1;
    }
    TSysKit::TraceStep("program module loaded");
    return entry(&argc, argv);
}

void ShowErrorThroughProgramModule(const char* caption, const char* text) {
    if (auto* entry = loadEntry<StartupErrorFunction>(StartupErrorEntry)) {
        entry(caption, text);
    } else {
        std::fprintf(stderr, "%s: %s\n", caption, text);
    }
}

} // namespace vantrel
