#include "commands.h"

#include "../config/errors.h"
#include "down_size.h"
#include "self_patching.h"
#include "startup.h"
#include "widgets_module.h"

#include <unistd.h>

namespace vantrel {
namespace {

// An error that escapes a patching command is reported as any unhandled error is, and the
// process ends with exit code 1, so that a waiting parent goes on.
void reportingErrors(void (*command)(const QStringList&), const QStringList& arguments) {
    try {
        command(arguments);
    } catch (const Exception& error) {
        ShowStartupError(QStringLiteral("Application Error"), error.message());
        ::_exit(1);
    }
}

} // namespace

void RunCommand(Command command, const QStringList& arguments, int& argc, char** argv) {
    switch (command) {
    case Command::Splash:
        RunSplashModule(argc, argv, arguments.at(2));
        break;
    case Command::Setup:
        RunSetupCommand(arguments);
        break;
    case Command::Config:
        reportingErrors(RunConfigCommand, arguments);
        break;
    case Command::Icon:
        reportingErrors(RunIconCommand, arguments);
        break;
    case Command::SplashImage:
        reportingErrors(RunSplashCommand, arguments);
        break;
    case Command::DownSize:
        RunDownSizeMode(arguments);
        break;
    case Command::None:
        break;
    }
}

} // namespace vantrel
