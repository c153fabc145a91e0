#pragma once

#include <QString>

namespace vantrel {

// Ends every process that runs this executable file, waits 60 ms, and does it once more, so that
// one started in between goes too. Servers of other installations run other files and stay.
void KillStaleInstances(const QString& executable);

} // namespace vantrel
