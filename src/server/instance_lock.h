#pragma once

#include <QString>

namespace TSysKit {

// Takes the program-wide lock of that name for the rest of this process's life: an exclusive
// flock on InstanceLockPath(name). False when another process holds it, or it cannot be taken
// (a link or another user's file in its place).
bool AcquireInstanceMutex(const QString& name);
// "<name>-<user id>.lock" in the user's runtime folder (else the temporary folder).
QString InstanceLockPath(const QString& name);
// The folder where the lock and the program's local sockets live.
QString RuntimeDir();

} // namespace TSysKit
