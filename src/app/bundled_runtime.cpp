#include "bundled_runtime.h"

#include "../config/directories.h"

#include <QFileInfo>
#include <QResource>

namespace vantrel {

void UseBundledRuntime() {
    // The folder's qt.conf, as the resource Qt looks for first (":/qt/etc/qt.conf"); it names
    // the plugins, the helper process and the engine's resources relative to the program.
    const QString paths = TSysKit::AppDir() + QStringLiteral("/bin/qt/qt.rcc");
    if (QFileInfo(paths).isFile()) {
        QResource::registerResource(paths);
    }
}

} // namespace vantrel
