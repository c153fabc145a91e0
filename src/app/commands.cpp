#include "commands.h"

#include "down_size.h"
#include "self_patching.h"
#include "widgets_module.h"

namespace vantrel {

void RunCommand(Command command, const QStringList& arguments, int& argc, char** argv) {
    switch (command) {
    case Command::Splash:
        RunSplashModule(argc, argv, arguments.at(2));
        break;
    case Command::Setup:
        RunSetupCommand(arguments);
        break;
    case Command::DownSize:
        RunDownSizeMode(arguments);
        break;
    case Command::Config:
    case Command::Icon:
    case Command::SplashImage:
        // Run by the program file itself, before any library is loaded.
    case Command::None:
        break;
    }
}

} // namespace vantrel
