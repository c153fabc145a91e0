#pragma once

#include <QStringList>

namespace vantrel {

// Ends every process that runs one of these executable files. When there was one, it waits 60 ms
// and does it once more, so that one that a dying server started in between goes too. Servers of
// other installations run other files and stay.
void KillStaleInstances(const QStringList& executables);

} // namespace vantrel
