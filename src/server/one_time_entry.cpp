/*
 * Runs a loopback listener on a port the system picks, under a path token from NewSiteKey. It
 * answers the first GET of that path with the key's cookie and a redirect to the site, then
 * closes. Every other request gets an empty 404, and each reply ends the connection.
 */
#include "one_time_entry.h"

#include "site_key.h"

#include <QTcpServer>
#include <QTcpSocket>

namespace vantrel {

TOneTimeEntry::TOneTimeEntry(QByteArray key, QString siteUrl, QObject* parent)
    : QObject(parent), server_(new QTcpServer(this)), key_(std::move(key)), siteUrl_(std::move(siteUrl)),
      token_(NewSiteKey()) {
    // Port 0 lets the system choose a free port; on failure url_ stays empty, as Url() promises.
    if (!server_->listen(QHostAddress::LocalHost, 0)) {
        return;
    }
    url_ = QStringLiteral("http://127.0.0.1:%1/%2").arg(server_->serverPort()).arg(QString::fromLatin1(token_));
    connect(server_, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* client = server_->nextPendingConnection()) {
            connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
            connect(client, &QTcpSocket::readyRead, client, [this, client] { answer(client); });
        }
    });
}

void TOneTimeEntry::answer(QTcpSocket* client) {
    if (!client->canReadLine()) {
        return; // the request line is not complete yet
    }
    // "GET /abc HTTP/1.1" splits into three parts, and the second must be "/" plus the token
    // exactly, so "/abc?x" or a doubled space does not enter.
    const QList<QByteArray> request = client->readLine().trimmed().split(' ');
    const bool entering = !spent_ && request.size() == 3 && request[0] == "GET" && request[1] == '/' + token_;
    QByteArray reply;
    if (entering) {
        spent_ = true;
        reply = "HTTP/1.1 302 Found\r\nLocation: " + siteUrl_.toUtf8() + "/\r\nSet-Cookie: " + SiteKeyCookie + '=' +
                key_ + "; Path=/; HttpOnly; SameSite=Strict\r\nCache-Control: no-store\r\n";
    } else {
        reply = "HTTP/1.1 404 Not Found\r\n";
    }
    client->write(reply + "Content-Length: 0\r\nConnection: close\r\n\r\n");
    client->disconnectFromHost();
    // This check comes after the reply, so the client that spent the token still gets its
    // redirect, while no new connection is accepted.
    if (spent_) {
        server_->close(); // nothing more comes in this way
    }
}

} // namespace vantrel
