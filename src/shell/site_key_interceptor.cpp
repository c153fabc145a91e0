/*
 * The interceptor keeps the key and the port. For each request the engine reports, it adds the
 * site key header only when IsSiteAddress accepts that request's URL for that port.
 */
#include "site_key_interceptor.h"

#include "../server/site_key.h"
#include "site_policy.h"

#include <QWebEngineProfile>

namespace vantrel {

TSiteKeyInterceptor::TSiteKeyInterceptor(QByteArray key, int port, QObject* parent)
    : QWebEngineUrlRequestInterceptor(parent), key_(std::move(key)), port_(port) {}

void TSiteKeyInterceptor::interceptRequest(QWebEngineUrlRequestInfo& info) {
    if (IsSiteAddress(info.requestUrl(), port_)) {
        info.setHttpHeader(SiteKeyHeader, key_);
    }
}

void SendSiteKey(QWebEngineProfile* profile, const QByteArray& key, int port) {
    if (!key.isEmpty()) {
        // The profile is the interceptor's parent, so the interceptor is deleted with it.
        profile->setUrlRequestInterceptor(new TSiteKeyInterceptor(key, port, profile));
    }
}

} // namespace vantrel
