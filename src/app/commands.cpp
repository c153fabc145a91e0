#include "commands.h"

namespace vantrel {

void RunCommand(Command command, const QStringList&) {
    switch (command) {
    case Command::None:
    case Command::DownSize:
    case Command::Splash:
    case Command::Setup:
    case Command::Config:
    case Command::Icon:
    case Command::SplashImage:
        // The modes arrive with their own parts of the program; until then a command does nothing.
        break;
    }
}

} // namespace vantrel
