/*
 * Loads the window module and runs its entry. When loading fails, the loader's reason goes to
 * ShowStartupError and the exit code is 1.
 */
#include "window_module.h"

#include "../config/start_trace.h"
#include "embedded_module.h"
#include "startup_error.h"
#include "window_mode.h"

namespace vantrel {

int RunWindowModule(int& argc, char** argv) {
    std::string error;
    // The bare loader is used here, not LoadModuleEntry, so that the reason reaches
    // ShowStartupError rather than only standard error.
    auto* entry = reinterpret_cast<WindowModeEntry*>(
        platform::LoadEmbeddedModule(WindowModuleSection, WindowModuleEntry, &error));
    if (!entry) {
        ShowStartupError(QStringLiteral("Error"),
                         QStringLiteral("The program's window cannot be loaded: %1").arg(QString::fromLocal8Bit(error)));
        return 1;
    }
    TSysKit::TraceStep("window module loaded");
    return entry(&argc, argv);
}

} // namespace vantrel
