/*
 * Runs a loopback HTTP proxy on its own thread. The constructor starts the thread, creates a
 * context object there and blocks until a QTcpServer listens on a free loopback port. Each
 * accepted socket becomes a ProxyConnection, which collects the client's request head, asks
 * ChooseProxyTarget where to send it, connects there and pumps bytes both ways with bounded
 * buffers. Route stores the site and server ports in atomics that connections read on the proxy
 * thread. StartSiteProxy creates the single program-wide proxy, and RouteSite and SiteProxy reach
 * it.
 */
#include "stable_origin_proxy.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

#include <memory>

namespace vantrel {
namespace {

// A head that grows past 64 KiB without its blank line is refused with 431.
constexpr qsizetype MaxHeadBytes = 64 * 1024;
// What one side may have waiting to be written before the other side is read further: a slow
// reader slows the writer down instead of filling the memory.
constexpr qint64 BufferLimit = 1024 * 1024;

bool isSiteHost(const QByteArray& host, int port, int sitePort) {
    return sitePort > 0 && port == sitePort &&
           (host == "127.0.0.1" || host.compare("localhost", Qt::CaseInsensitive) == 0);
}

// "host:port", "[v6]:port" or a bare host with the default port.
bool splitAuthority(const QByteArray& authority, int defaultPort, QByteArray& host, int& port) {
    // The last colon counts only if it comes after any "]": "[::1]:8080" gives host ::1 and port
    // 8080, while "[::1]" gives host ::1 and the default port.
    qsizetype colon = authority.lastIndexOf(':');
    const qsizetype bracket = authority.lastIndexOf(']');
    if (colon < bracket) {
        colon = -1;
    }
    host = colon < 0 ? authority : authority.left(colon);
    if (host.startsWith('[') && host.endsWith(']')) {
        host = host.mid(1, host.size() - 2);
    }
    bool ok = true;
    // A colon with nothing or no number after it, as in "host:", fails toInt and is refused.
    port = colon < 0 ? defaultPort : authority.mid(colon + 1).toInt(&ok);
    // A "@" marks a user part and is refused. CONNECT passes a default port of 0, so a CONNECT
    // target without a port fails the port check.
    return ok && !host.isEmpty() && !host.contains('@') && port > 0 && port < 65536;
}

bool isHopByHop(const QByteArray& line) {
    const qsizetype colon = line.indexOf(':');
    const QByteArray name = line.left(colon).trimmed().toLower();
    return name == "connection" || name == "keep-alive" || name == "proxy-connection" ||
           name == "proxy-authorization";
}

// One client connection of the engine and the connection it is passed on to.
class ProxyConnection : public QObject {
public:
    // The client socket is reparented, so deleting the connection deletes it. Its read buffer is
    // capped, so unread data waits in the socket instead of growing without limit. Disconnecting
    // deletes the connection together with both sockets.
    ProxyConnection(QTcpSocket* client, const std::atomic<int>& sitePort, const std::atomic<int>& serverPort,
                    QObject* parent)
        : QObject(parent), client_(client), sitePort_(sitePort), serverPort_(serverPort) {
        client_->setParent(this);
        client_->setReadBufferSize(BufferLimit);
        connect(client_, &QTcpSocket::readyRead, this, [this] { clientReadable(); });
        // As the client takes written bytes, more are read from the server.
        connect(client_, &QTcpSocket::bytesWritten, this, [this] { pump(upstream_, client_); });
        connect(client_, &QTcpSocket::disconnected, this, [this] { deleteLater(); });
    }

private:
    void clientReadable() {
        if (upstream_) {
            pump(client_, upstream_);
            return;
        }
        // Until an upstream exists, everything the client sends collects in head_.
        head_ += client_->readAll();
        const qsizetype end = head_.indexOf("\r\n\r\n");
        if (end < 0) {
            if (head_.size() > MaxHeadBytes) {
                refuse(431);
            }
            return;
        }
        // The ports are read afresh for each head, so a Route call affects only requests whose
        // head arrives after it.
        target_ = ChooseProxyTarget(head_.left(end + 4), sitePort_, serverPort_);
        head_.remove(0, end + 4); // what the client sent after its head (a body) follows the new head
        if (target_.refusal) {
            refuse(target_.refusal);
            return;
        }
        upstream_ = new QTcpSocket(this);
        upstream_->setReadBufferSize(BufferLimit);
        connect(upstream_, &QTcpSocket::connected, this, [this] { upstreamConnected(); });
        connect(upstream_, &QTcpSocket::readyRead, this, [this] { pump(upstream_, client_); });
        connect(upstream_, &QTcpSocket::bytesWritten, this, [this] { pump(client_, upstream_); });
        // Only a failure to connect is answered, with 502; after connecting, nothing is written
        // here.
        connect(upstream_, &QTcpSocket::errorOccurred, this, [this] {
            if (!connected_) {
                refuse(502);
            }
        });
        connect(upstream_, &QTcpSocket::disconnected, this, [this] {
            upstreamClosed_ = true;
            pump(upstream_, client_);
        });
        upstream_->connectToHost(QString::fromLatin1(target_.host), static_cast<quint16>(target_.port));
    }

    void upstreamConnected() {
        connected_ = true;
        // A tunnel's client hears 200 only after the upstream has connected; a failed connect gets
        // 502 instead.
        if (target_.tunnel) {
            client_->write("HTTP/1.1 200 Connection established\r\n\r\n");
        } else {
            upstream_->write(target_.head);
        }
        // Whatever the client sent after its head goes out right after the new head.
        upstream_->write(head_);
        head_.clear();
        // Bytes the client sent while the connection was being made were left unread, so this
        // sends them now.
        pump(client_, upstream_);
    }

    void pump(QTcpSocket* from, QTcpSocket* to) {
        // Nothing moves until the upstream has connected.
        if (!from || !to || !connected_) {
            return;
        }
        // Copies in reads of at most 64 KiB while the target has less than 1 MiB queued; its
        // bytesWritten signal resumes the copying later.
        while (from->bytesAvailable() > 0 && to->bytesToWrite() < BufferLimit) {
            to->write(from->read(64 * 1024));
        }
        // The server has answered and closed: the client gets the rest, then the connection ends.
        if (from == upstream_ && upstreamClosed_ && upstream_->bytesAvailable() == 0) {
            client_->disconnectFromHost();
        }
    }

    void refuse(int status) {
        // Any other status is sent with the reason "Bad Request".
        const QByteArray reason = status == 503 ? "Service Unavailable"
                                  : status == 502 ? "Bad Gateway"
                                  : status == 431 ? "Request Header Fields Too Large"
                                                  : "Bad Request";
        client_->write("HTTP/1.1 " + QByteArray::number(status) + " " + reason +
                       "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        // The status is queued before the close, so it reaches the client; the disconnected signal
        // then deletes the connection.
        client_->disconnectFromHost();
    }

    QTcpSocket* client_;
    QTcpSocket* upstream_ = nullptr;
    // These refer to the proxy's own atomics, so a connection must not outlive its proxy.
    const std::atomic<int>& sitePort_;
    const std::atomic<int>& serverPort_;
    QByteArray head_;
    ProxyTarget target_;
    bool connected_ = false;
    bool upstreamClosed_ = false;
};

} // namespace

ProxyTarget ChooseProxyTarget(const QByteArray& head, int sitePort, int serverPort) {
    ProxyTarget target;
    // Starting at 400 makes every early return a 400 refusal.
    target.refusal = 400;
    // Lines are split on LF and a trailing CR is dropped, so heads that use bare LF are read as
    // well.
    QList<QByteArray> lines = head.split('\n');
    for (QByteArray& line : lines) {
        if (line.endsWith('\r')) {
            line.chop(1);
        }
    }
    const QList<QByteArray> request = lines.value(0).split(' ');
    if (request.size() != 3 || !request[2].startsWith("HTTP/1.")) {
        return target;
    }
    const QByteArray& method = request[0];
    const QByteArray& uri = request[1];
    QByteArray host;
    int port = 0;
    QByteArray path;
    if (method == "CONNECT") {
        if (!splitAuthority(uri, 0, host, port)) {
            return target;
        }
        target.tunnel = true;
    } else {
        constexpr QByteArrayView scheme = "http://";
        if (uri.left(scheme.size()).compare(scheme, Qt::CaseInsensitive) != 0) {
            return target;
        }
        // The authority ends at the first "/", "?" or "#" after the scheme, or at the end of the
        // URI.
        const qsizetype authorityEnd = [&] {
            for (qsizetype i = scheme.size(); i < uri.size(); ++i) {
                if (uri[i] == '/' || uri[i] == '?' || uri[i] == '#') {
                    return i;
                }
            }
            return uri.size();
        }();
        if (!splitAuthority(uri.mid(scheme.size(), authorityEnd - scheme.size()), 80, host, port)) {
            return target;
        }
        path = uri.mid(authorityEnd);
        if (path.isEmpty() || path.startsWith('?')) {
            path.prepend('/');
        }
    }
    // Only the destination is changed; the Host header is copied unchanged. A CONNECT to the
    // site's address also goes to the server's port.
    if (isSiteHost(host, port, sitePort)) {
        // Until a server port is known, site requests get 503.
        if (serverPort <= 0) {
            target.refusal = 503;
            return target;
        }
        host = "127.0.0.1";
        port = serverPort;
    }
    target.host = host;
    target.port = port;
    target.refusal = 0;
    if (!target.tunnel) {
        target.head = method + ' ' + path + ' ' + request[2] + "\r\n";
        for (qsizetype i = 1; i < lines.size(); ++i) {
            // Empty lines, such as the blank line that ended the head, are dropped; a single blank
            // line is added after "Connection: close".
            if (!lines[i].isEmpty() && !isHopByHop(lines[i])) {
                target.head += lines[i] + "\r\n";
            }
        }
        target.head += "Connection: close\r\n\r\n";
    }
    return target;
}

TStableOriginProxy::TStableOriginProxy() {
    thread_.setObjectName(QStringLiteral("stable origin proxy"));
    thread_.start();
    context_ = new QObject;
    // The server and its connections are made inside the lambda with this object as an ancestor,
    // so they live on the proxy thread.
    context_->moveToThread(&thread_);
    // The blocking call returns only after the lambda has run, so listenPort_ is set when the
    // constructor returns; if listening fails, it stays 0.
    QMetaObject::invokeMethod(
        context_,
        [this] {
            auto* server = new QTcpServer(context_);
            if (!server->listen(QHostAddress::LocalHost, 0)) {
                return;
            }
            listenPort_ = server->serverPort();
            QObject::connect(server, &QTcpServer::newConnection, server, [this, server] {
                while (QTcpSocket* client = server->nextPendingConnection()) {
                    new ProxyConnection(client, sitePort_, serverPort_, server);
                }
            });
        },
        Qt::BlockingQueuedConnection);
}

TStableOriginProxy::~TStableOriginProxy() {
    // Its connections end in their own thread, when the thread finishes.
    context_->deleteLater();
    thread_.quit();
    thread_.wait();
}

int TStableOriginProxy::Route(int sitePort, int serverPort) {
    sitePort_ = sitePort;
    serverPort_ = serverPort;
    // Ports are stored in any case. The site port is given only after SetInUse and when the proxy
    // is listening; otherwise the windows reach the server directly.
    return inUse_ && listenPort_ > 0 ? sitePort : serverPort;
}

namespace {

// The one program-wide proxy, held in a static and destroyed when the program exits.
std::unique_ptr<TStableOriginProxy>& programProxy() {
    static std::unique_ptr<TStableOriginProxy> proxy;
    return proxy;
}

} // namespace

void StartSiteProxy(int sitePort) {
    // Later calls do nothing and keep the first site port.
    if (!programProxy()) {
        programProxy() = std::make_unique<TStableOriginProxy>();
        // A server port of 0 makes site requests get 503 until RouteSite supplies the real one.
        programProxy()->Route(sitePort, 0);
    }
}

TStableOriginProxy* SiteProxy() {
    return programProxy().get();
}

int RouteSite(int sitePort, int serverPort) {
    // Without a proxy, the server's port is returned unchanged.
    return SiteProxy() ? SiteProxy()->Route(sitePort, serverPort) : serverPort;
}

QByteArray TStableOriginProxy::EngineSwitches() const {
    // With no listening port, there are no switches and the engine goes direct.
    if (listenPort_ <= 0) {
        return {};
    }
    // Only plain HTTP goes through the proxy; "<-loopback>" lifts the engine's rule that loopback
    // addresses never use a proxy.
    return "--proxy-server=http=127.0.0.1:" + QByteArray::number(listenPort_) + " --proxy-bypass-list=<-loopback>";
}

} // namespace vantrel
