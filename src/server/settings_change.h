#pragma once

#include "process_control.h"

#include <QString>

// The settings change: the running executable cannot be patched while it runs, so a copy of it in
// the temporary folder patches it once it has ended, and starts it again.
namespace TSysKit {

// Directory (the temporary folder when empty or missing) + prefix + number + extension, with the
// number raised while a file of that name exists and is in use. A file that exists but is free is
// given back, to be overwritten.
QString UniqueTempFileName(const QString& prefix, const QString& directory, const QString& extension, int number);

// Copies the executable to vtrl_cmdN.tmp in the temporary folder, writable; gives its path.
QString MakeSetupCopy(const QString& executable);

// Copies the settings file beside the copy (C + ".ini") and starts the copy with /setup against
// the executable; gives the started process's id, 0 when it could not start.
ProcessId StartSetupCopy(const QString& copy, const QString& executable, const QString& configIniFile);

} // namespace TSysKit
