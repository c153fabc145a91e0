/*
 * Shows a start error in a box only when DISPLAY or WAYLAND_DISPLAY is set and the box can be
 * shown; otherwise it writes one line to standard error.
 */
#include "startup_error.h"

#include "widgets_module.h"

#include <cstdio>

namespace vantrel {

void ShowStartupError(const QString& caption, const QString& text) {
    const bool display = !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    if (!display || !ShowErrorBox(caption, text)) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(caption), qPrintable(text));
    }
}

} // namespace vantrel
