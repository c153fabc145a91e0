#pragma once

#include <QMap>
#include <QString>

namespace vantrel::test {

// Builds the program's resource section anew, with the given files in place of the build's own
// data resources (by name: "RES_CONFIG_INI", "RES_SPLASH", ...), and puts it into the executable,
// as the build does. The scratch folder takes the packed table.
bool RepackProgramResources(const QString& executable, const QString& scratch,
                            const QMap<QString, QString>& replacements);

} // namespace vantrel::test
