#pragma once

#include <QString>

#include <chrono>

namespace vantrel {

class ServerStack;

// The browser that Browser.ini in the bin folder names, when it names one.
struct BrowserChoice {
    QString IniFile;
    QString Exe;
    QString Params;
    // The named program exists: the site goes to it instead of the program's own window.
    bool IsExternal() const;
};

// Reads [Browser] BrowserPath and Parameters: "{bin}" is the bin folder, "{url}" the home address,
// in any letter case.
BrowserChoice ChooseBrowser(const QString& binFolder, const QString& homeUrl);

// Waits that long, handling events meanwhile.
void PumpSleep(int milliseconds);

// Starts the external browser maximised and watches it: once it has appeared, the splash ends
// after SplashTime seconds (at once without), and the function returns when the browser has been
// absent at three looks at least a second apart, or when it never appeared within the limit. A
// helper may announce the real browser process meanwhile (TBrowserAnnouncements); the shutdown
// ends it.
void RunExternalBrowser(const BrowserChoice& browser, ServerStack& stack);

// How long a browser may take to appear before the program gives up and ends.
inline constexpr std::chrono::seconds BrowserAppearLimit{60};

} // namespace vantrel
