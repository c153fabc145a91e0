#include "startup.h"

#include "../config/directories.h"
#include "widgets_module.h"

#include <QDir>

#include <cstdio>
#include <unistd.h>

namespace vantrel {

bool PlatformIsSupported() {
    return ::access("/proc/self/exe", F_OK) == 0 && ::access("/proc/self/status", R_OK) == 0;
}

void ShowStartupError(const QString& caption, const QString& text) {
    const bool display = !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    if (!display || !ShowErrorBox(caption, text)) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(caption), qPrintable(text));
    }
}

void EnterAppDir() {
    QDir::setCurrent(TSysKit::AppDir());
}

} // namespace vantrel
