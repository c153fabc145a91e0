#pragma once

#include "dispatcher.h"

#include <QStringList>

namespace vantrel {

// Runs the command-line mode that the dispatcher chose (the patch commands excepted); the caller
// ends the process afterwards.
void RunCommand(Command command, const QStringList& arguments, int& argc, char** argv);

} // namespace vantrel
