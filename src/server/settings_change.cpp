#include "settings_change.h"

#include "../config/directories.h"
#include "../config/file_ops.h"
#include "show_state.h"

namespace TSysKit {

QString UniqueTempFileName(const QString& prefix, const QString& directory, const QString& extension, int number) {
    const QString folder = directory.isEmpty() || !DirectoryExists(directory) ? TempDir() : directory;
    QString name;
    for (;; ++number) {
        name = QStringLiteral("%1/%2%3%4").arg(folder, prefix).arg(number).arg(extension);
        if (!FileExists(name) || !IsFileInUse(name)) {
            return name;
        }
    }
}

QString MakeSetupCopy(const QString& executable) {
    const QString copy = UniqueTempFileName(QStringLiteral("vtrl_cmd"), {}, QStringLiteral(".tmp"), 0);
    CopyFileTo(executable, copy);
    SetReadOnlyAttribute(copy, false);
    return copy;
}

ProcessId StartSetupCopy(const QString& copy, const QString& executable, const QString& configIniFile) {
    const QString settings = copy + QStringLiteral(".ini");
    CopyFileTo(configIniFile, settings);
    return RunProgram(copy, {QStringLiteral("/setup"), executable, settings}, {}, SW_SHOWNORMAL);
}

} // namespace TSysKit
