#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

class QTcpServer;
class QTcpSocket;

namespace vantrel {

// The external browser's way into the guarded site. A browser's command line can be read by every
// local user, so it gets no key, only the address of this one-shot listener of the program on
// another loopback port, with a random token. The first request with the token is answered with
// the key's cookie (cookies belong to a host, not to a port, so the site gets it too) and a
// redirect to the site; the token is spent then and the listener closes.
class TOneTimeEntry : public QObject {
    Q_OBJECT
public:
    TOneTimeEntry(QByteArray key, QString siteUrl, QObject* parent = nullptr);
    // The address to hand to the browser; empty when no port could be opened.
    QString Url() const { return url_; }

private:
    void answer(QTcpSocket* client);

    QTcpServer* server_;
    QByteArray key_;
    QString siteUrl_;
    QByteArray token_;
    QString url_;
    bool spent_ = false;
};

} // namespace vantrel
