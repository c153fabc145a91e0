// The program file's own code: it needs no Qt library. The patch commands run here; every other
// start loads the program module, which the file carries.
#include "../config/start_trace.h"
#include "dispatcher.h"
#include "patch_commands.h"
#include "program_module.h"
#include "startup.h"

#include <csignal>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include <unistd.h>

int main(int argc, char* argv[]) {
    using namespace vantrel;
    // A relaunched window and the splash outlive their starter, whose output pipes may close:
    // writing a message there must not end the program.
    ::signal(SIGPIPE, SIG_IGN);
    TSysKit::TraceStep("main");
    if (!PlatformIsSupported()) {
        // Without /proc no module can be loaded, so no box either.
        std::fprintf(stderr, "Error: %s\n", UnsupportedPlatformMessage);
        return 0;
    }
    EnterAppDir();
    const std::vector<std::string> arguments(argv, argv + argc);
    const Command command = ChooseCommand(arguments);
    if (IsPatchCommand(command)) {
        try {
            RunPatchCommand(command, arguments[2], arguments[3]);
        } catch (const std::exception& error) {
            // Reported as any unhandled error is; the exit code lets a waiting parent go on.
            ShowErrorThroughProgramModule("Application Error", error.what());
            ::_exit(1);
        }
        ::_exit(0);
    }
    return RunProgramModule(argc, argv);
}
