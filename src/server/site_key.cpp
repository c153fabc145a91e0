#include "site_key.h"

#include <QByteArrayList>
#include <QRandomGenerator>

#include <array>

namespace vantrel {

QByteArray NewSiteKey() {
    std::array<quint32, 8> words{};
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    return QByteArray(reinterpret_cast<const char*>(words.data()), sizeof words).toHex();
}

QByteArray SiteGuardBlock(const QByteArray& key, const QList<int>& ports) {
    if (key.isEmpty()) {
        return {};
    }
    // The site's own names; on port 80 browsers leave the port out of the Host header.
    QByteArrayList hosts;
    for (const char* name : {"127.0.0.1", "localhost"}) {
        for (const int port : ports) {
            const QByteArray host = "'" + QByteArray(name) + ":" + QByteArray::number(port) + "'";
            if (!hosts.contains(host)) {
                hosts.append(host);
            }
        }
        if (ports.contains(80)) {
            hosts.append("'" + QByteArray(name) + "'");
        }
    }
    // Static files are guarded like PHP: the section applies to every request. The key is taken
    // off the request before the site sees it, so a request that the site's own rewriting sends on
    // inside the server (pretty addresses) no longer carries it: one that passed (its status was
    // 200) goes on; an error page after a refusal does not.
    return "<If \"reqenv('REDIRECT_STATUS') != '200' && !(req('" + QByteArray(SiteKeyHeader) + "') == '" + key +
           "' || %{HTTP_COOKIE} =~ /(^|;\\s*)" + SiteKeyCookie + "=" + key + "(;|$)/) || !(%{HTTP_HOST} in {" +
           hosts.join(", ") +
           "})\">\n    Require all denied\n</If>\nRequestHeader unset " + SiteKeyHeader +
           "\nRequestHeader edit* Cookie \"(^|;\\s*)" + SiteKeyCookie + "=[0-9a-f]+\" \"\"\n";
}

} // namespace vantrel
