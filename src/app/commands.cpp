#include "commands.h"

#include "../splash/splash_form.h"

namespace vantrel {

void RunCommand(Command command, const QStringList& arguments, int& argc, char** argv) {
    switch (command) {
    case Command::Splash:
        RunSplashMode(argc, argv, arguments.at(2));
        break;
    case Command::None:
    case Command::DownSize:
    case Command::Setup:
    case Command::Config:
    case Command::Icon:
    case Command::SplashImage:
        // The modes arrive with their own parts of the program; until then a command does nothing.
        break;
    }
}

} // namespace vantrel
