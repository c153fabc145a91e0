#pragma once

#include "process_control.h"

#include <QString>
#include <QStringList>

// The settings change: the running executable cannot be patched while it runs, so a copy of it
// patches it once it has ended, and starts it again. The copy and its settings file are made
// afresh in a folder only this user can write, so that no file another user planted is run or
// patched in.
namespace TSysKit {

// Directory (the temporary folder when empty or missing) + prefix + number + extension, with the
// number raised while a file of that name exists and is in use. A file that exists but is free is
// given back, to be replaced.
QString UniqueTempFileName(const QString& prefix, const QString& directory, const QString& extension, int number);
// Where the setup copy may go, in the order tried: the executable's work directory, then the
// user's runtime folder when the session has one (a home mounted noexec cannot run the copy).
QStringList SetupCopyFolders(const QString& executable);
// Copies the executable to vtrl_cmdN.tmp in the folder, made anew (mode 0700); gives its path.
// Raises vantrel::Exception when the copy cannot be made.
QString MakeSetupCopy(const QString& executable, const QString& folder);
// Writes the settings file beside the copy (C + ".ini", made anew, mode 0600) and starts the copy
// with /setup against the executable; gives the started process's id, 0 when it could not start.
ProcessId StartSetupCopy(const QString& copy, const QString& executable, const QString& configIniFile);
// The whole hand-over: a copy in the first folder where one can be made and started. Raises
// vantrel::Exception, with the running program left as it is, when none could be started.
ProcessId StartSettingsChange(const QString& executable, const QString& configIniFile,
                              const QStringList& folders);

} // namespace TSysKit
