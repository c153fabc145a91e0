#include "startup.h"

#include "../config/directories.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>

#include <cstdio>
#include <unistd.h>

namespace vantrel {

bool PlatformIsSupported() {
    return ::access("/proc/self/exe", F_OK) == 0 && ::access("/proc/self/status", R_OK) == 0;
}

void ShowStartupError(const QString& caption, const QString& text) {
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(caption), qPrintable(text));
        return;
    }
    int argc = 1;
    char name[] = "vantrel";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    QMessageBox::critical(nullptr, caption, text);
}

void EnterAppDir() {
    QDir::setCurrent(TSysKit::AppDir());
}

} // namespace vantrel
