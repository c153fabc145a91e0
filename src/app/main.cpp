#include "../config/directories.h"
#include "../config/start_trace.h"
#include "../server/process_control.h"
#include "../server/show_state.h"
#include "bundled_runtime.h"
#include "commands.h"
#include "dispatcher.h"
#include "startup.h"
#include "window_module.h"

#include <QCoreApplication>

#include <csignal>

int main(int argc, char* argv[]) {
    using namespace vantrel;
    // A relaunched window and the splash outlive their starter, whose output pipes may close:
    // writing a message there must not end the program.
    ::signal(SIGPIPE, SIG_IGN);
    TSysKit::TraceStep("main");
    UseBundledRuntime();
    if (!PlatformIsSupported()) {
        ShowStartupError(QStringLiteral("Error"), QString::fromLatin1(UnsupportedPlatformMessage));
        return 0;
    }
    EnterAppDir();

    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments.append(QString::fromLocal8Bit(argv[i]));
    }
    const std::uint16_t showState = TSysKit::StartupShowState();
    switch (ChooseStartMode(arguments, showState)) {
    case StartMode::CommandLine:
        RunCommand(ChooseCommand(arguments), arguments, argc, argv);
        TSysKit::KillSelf();
    case StartMode::Window:
        return RunWindowModule(argc, argv);
    case StartMode::Relaunch:
        TSysKit::RunProgram(TSysKit::ExePath(), {}, {},
                            static_cast<std::uint16_t>(showState + RelaunchOffset));
        TSysKit::KillSelf();
    }
    return 0;
}
