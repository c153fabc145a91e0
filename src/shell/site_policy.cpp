/*
 * Decides which addresses the program's windows may load. IsTrustedAddress lets everything through
 * when external pages are allowed. Otherwise it accepts only about:blank and about:srcdoc, looks
 * through view-source: and blob: addresses to the address inside them, checks file: addresses
 * against the application folder, and hands everything else to IsSiteAddress. CurrentSite holds
 * the single shared TrustedSite in a function-local static.
 */
#include "site_policy.h"

#include <QDir>
#include <QFileInfo>

namespace vantrel {
namespace {

// Inside the application folder, with links and ".." resolved.
bool isApplicationFile(const QUrl& url, const QString& appDir) {
    if (!url.isLocalFile() || appDir.isEmpty()) {
        return false;
    }
    const QString root = QFileInfo(appDir).canonicalFilePath();
    QFileInfo file(url.toLocalFile());
    // A file that does not exist has no canonical path, so its path is only cleaned of "." and
    // "..", without resolving links.
    const QString path = file.exists() ? file.canonicalFilePath() : QDir::cleanPath(file.absoluteFilePath());
    // The added "/" keeps "/opt/app2/x" from matching a root of "/opt/app"; the folder itself does
    // not count as inside.
    return !root.isEmpty() && path.startsWith(root + QLatin1Char('/'));
}

} // namespace

bool IsSiteAddress(const QUrl& url, int port) {
    const QString host = url.host();
    return port > 0 && url.scheme() == QLatin1String("http") && url.userInfo().isEmpty() && url.port(80) == port &&
           (host == QLatin1String("127.0.0.1") || host == QLatin1String("localhost"));
}

bool IsTrustedAddress(const QUrl& url, const TrustedSite& site) {
    if (site.allowExternal) {
        return true;
    }
    const QString scheme = url.scheme();
    if (scheme == QLatin1String("about")) {
        return url.path() == QLatin1String("blank") || url.path() == QLatin1String("srcdoc");
    }
    if (scheme == QLatin1String("view-source") || scheme == QLatin1String("blob")) {
        // The page's source, or data a page made, of a trusted page only.
        return IsTrustedAddress(QUrl(url.path()), site);
    }
    if (scheme == QLatin1String("file")) {
        return isApplicationFile(url, site.appDir);
    }
    return IsSiteAddress(url, site.port);
}

TrustedSite& CurrentSite() {
    static TrustedSite site;
    return site;
}

} // namespace vantrel
