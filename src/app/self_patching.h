#pragma once

#include <QStringList>

// /setup: waits for the target executable to be free, runs the patch commands against it (each in
// a process of its own) and starts it again. Takes the whole argument list (argument 0 the
// program, 1 the command, 2 the target).
namespace vantrel {

void RunSetupCommand(const QStringList& arguments);

} // namespace vantrel
