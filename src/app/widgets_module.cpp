/*
 * Loads the widgets module's entries when they are needed and calls them. Each load goes through
 * LoadModuleEntry, which already reports a failure on standard error.
 */
#include "widgets_module.h"

#include "../config/ini_file.h"
#include "embedded_module.h"
#include "widgets_mode.h"

namespace vantrel {
namespace {

template <typename Function>
Function* loadEntry(const char* name) {
    return platform::LoadModuleEntry<Function>(WidgetsModuleSection, name, "The program's windows cannot be loaded");
}

} // namespace

void RunSplashModule(int& argc, char** argv, const QString& configIni) {
    // A splash that is off ends at once, before any GUI library is loaded.
    if (TSysKit::IniRead(configIni, QStringLiteral("INI"), QStringLiteral("showsplash")) == QLatin1String("0")) {
        return;
    }
    if (auto* entry = loadEntry<SplashModeFunction>(SplashModeEntry)) {
        entry(&argc, argv);
    }
}

bool ShowErrorBox(const QString& caption, const QString& text) {
    auto* entry = loadEntry<ErrorBoxFunction>(ErrorBoxEntry);
    if (entry) {
        entry(&caption, &text);
    }
    // False lets ShowStartupError fall back to standard error.
    return entry != nullptr;
}

} // namespace vantrel
