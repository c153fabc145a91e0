#pragma once

#include <QString>

namespace vantrel {

// Copies the server tree `bin` into `workDir` for a start from a read-only medium. The shippable
// folder's runtime (bin/lib, bin/qt: some 400 MB) is read where it lies instead: the program
// loads its own part from the medium, and the copied servers reach their libraries through a
// link to the medium's bin/lib.
void CopyServerTree(const QString& bin, const QString& workDir);

} // namespace vantrel
