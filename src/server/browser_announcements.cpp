/*
 * Listens on a local socket of one browser and passes each process id that a client of the same
 * user writes to the reported callback. SocketPath derives the path, the constructor removes a
 * stale socket and listens, and each accepted connection has its peer's user checked before
 * anything is read. A connection's text is taken once a line is complete or the peer stops
 * writing.
 */
#include "browser_announcements.h"

#include "../config/directories.h"
#include "instance_lock.h"

#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>

#include <sys/socket.h>
#include <unistd.h>

namespace vantrel {
namespace {

// A failing getsockopt counts as another user, so the connection is refused.
bool peerIsThisUser(const QLocalSocket* socket) {
    ucred peer{};
    socklen_t size = sizeof peer;
    return ::getsockopt(static_cast<int>(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 &&
           peer.uid == ::geteuid();
}

} // namespace

QString TBrowserAnnouncements::SocketPath(const QString& browserExe) {
    // canonicalFilePath is empty for a path that does not exist, so every missing browser maps to
    // the same socket name; upper-casing makes paths that differ only in case share one socket.
    const QString canonical = QFileInfo(TSysKit::ExpandFromAppDir(browserExe)).canonicalFilePath();
    return TSysKit::RuntimeDir() + QLatin1Char('/') + TSysKit::Md5Hex(canonical.toUpper()) +
           QStringLiteral(".browser");
}

TBrowserAnnouncements::TBrowserAnnouncements(const QString& browserExe,
                                             std::function<void(TSysKit::ProcessId)> reported, QObject* parent)
    : QObject(parent), server_(new QLocalServer(this)), reported_(std::move(reported)) {
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    const QString path = SocketPath(browserExe);
    QLocalServer::removeServer(path); // left behind by a program that did not end cleanly
    // When listening fails, the object stays alive but never reports anything.
    if (!server_->listen(path)) {
        return;
    }
    connect(server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* client = server_->nextPendingConnection()) {
            // Each client deletes itself once it disconnects, including one aborted just below.
            connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
            if (!peerIsThisUser(client)) {
                client->abort();
                continue;
            }
            auto take = [this, client] {
                if (!client->canReadLine() && client->state() == QLocalSocket::ConnectedState) {
                    return; // the line is not complete yet
                }
                bool ok = false;
                // readAll takes everything buffered: "1234\n" reports 1234, while "12 34" fails. A
                // second call, from the other of the two signals, finds nothing to read and
                // reports nothing.
                const auto id = QString::fromLatin1(client->readAll()).trimmed().toUInt(&ok, 10);
                if (ok) {
                    reported_(id);
                }
            };
            connect(client, &QLocalSocket::readyRead, client, take);
            connect(client, &QLocalSocket::readChannelFinished, client, take);
        }
    });
}

TBrowserAnnouncements::~TBrowserAnnouncements() {
    server_->close();
}

} // namespace vantrel
