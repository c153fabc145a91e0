#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// The per-run key that keeps the local site to the program's own windows (and to the browser it
// hands the site to): in loopback mode the web server refuses every request that carries neither
// the key's header nor the key's cookie, or that names another host (DNS rebinding). The key lives
// only in memory and in the rendered httpd.conf of the private work directory.
namespace vantrel {

inline constexpr char SiteKeyHeader[] = "X-Vantrel-Key";
inline constexpr char SiteKeyCookie[] = "vantrel_key";

// 256 bits from the system's random source, in hexadecimal.
QByteArray NewSiteKey();

// The web server's configuration block that enforces the key and the host names for a site on
// 127.0.0.1 at those ports (the real one and the stable one of the windows); empty without a key (the site is shared on the network).
QByteArray SiteGuardBlock(const QByteArray& key, const QList<int>& ports);

} // namespace vantrel
