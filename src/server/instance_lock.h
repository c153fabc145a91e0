#pragma once

#include <QString>

namespace TSysKit {

// Takes the program-wide lock of that name for the rest of this process's life: an exclusive
// flock on "<name>.lock" in the user's runtime folder (else the temporary folder). False when
// another process holds it, or it cannot be taken.
bool AcquireInstanceMutex(const QString& name);
// The folder where the lock and the program's local sockets live.
QString RuntimeDir();

} // namespace TSysKit
