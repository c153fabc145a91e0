#pragma once

#include <QWebEngineUrlRequestInterceptor>

class QWebEngineProfile;

namespace vantrel {

// Adds this run's site key to every request of the program's windows to the local site (pages,
// sub-resources, scripts' requests, forms, downloads, popups); requests to any other host never
// carry it.
class TSiteKeyInterceptor : public QWebEngineUrlRequestInterceptor {
    Q_OBJECT
public:
    TSiteKeyInterceptor(QByteArray key, int port, QObject* parent);
    void interceptRequest(QWebEngineUrlRequestInfo& info) override;

private:
    QByteArray key_;
    int port_;
};

// Installs the interceptor on the profile; nothing without a key.
void SendSiteKey(QWebEngineProfile* profile, const QByteArray& key, int port);

} // namespace vantrel
