#pragma once

#include <QString>
#include <QUrl>

namespace vantrel {

// What the program's windows may show: the application's own site, served by its web server on
// the loopback address, files of the application folder, and the engine's own pages. The web
// engine has no security support for content off the site; everything else goes to the user's
// browser.
struct TrustedSite {
    int port = 0;             // the web server's port
    QString appDir;           // the application folder, for file: addresses
    bool allowExternal = false; // Browser.ini [Other] AllowExternalPages=1: every address loads
};

// An address of the site itself: plain HTTP to 127.0.0.1 or localhost at the port, no user part.
bool IsSiteAddress(const QUrl& url, int port);

// The one decision: may a window of the program load that address?
bool IsTrustedAddress(const QUrl& url, const TrustedSite& site);

// The site of this run, set once the web server serves; read by every page.
TrustedSite& CurrentSite();

} // namespace vantrel
