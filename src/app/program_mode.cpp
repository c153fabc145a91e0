// The program module (see program_module.h): every start but the patch commands.
#include "../config/directories.h"
#include "../server/process_control.h"
#include "../server/show_state.h"
#include "bundled_runtime.h"
#include "commands.h"
#include "dispatcher.h"
#include "startup_error.h"
#include "window_module.h"

#include <QStringList>

// The program file calls this entry after loading the module. The arguments are copied twice: as
// std::string for the dispatcher and as QString for the commands.
extern "C" __attribute__((visibility("default"))) int vantrel_program_main(int* argc, char** argv) {
    using namespace vantrel;
    UseBundledRuntime();
    std::vector<std::string> line;
    QStringList arguments;
    for (int i = 0; i < *argc; ++i) {
        line.emplace_back(argv[i]);
        arguments.append(QString::fromLocal8Bit(argv[i]));
    }
    // With no arguments, the show state alone decides between window and relaunch.
    const std::uint16_t showState = TSysKit::StartupShowState();
    switch (ChooseStartMode(line, showState)) {
    case StartMode::CommandLine:
        RunCommand(ChooseCommand(line), arguments, *argc, argv);
        TSysKit::KillSelf();
    case StartMode::Window:
        return RunWindowModule(*argc, argv);
    case StartMode::Relaunch:
        // Adding RelaunchOffset gives the new process a state of 6000 or more, so it takes
        // StartMode::Window instead of relaunching again.
        TSysKit::RunProgram(TSysKit::ExePath(), {}, {}, static_cast<std::uint16_t>(showState + RelaunchOffset));
        TSysKit::KillSelf();
    }
    return 0;
}

// Lets the Qt-free program file show a start error through this module's Qt code.
extern "C" __attribute__((visibility("default"))) void vantrel_startup_error(const char* caption, const char* text) {
    vantrel::ShowStartupError(QString::fromLocal8Bit(caption), QString::fromLocal8Bit(text));
}
