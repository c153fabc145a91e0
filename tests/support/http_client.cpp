/*
 * A raw loopback HTTP client for tests, plus a reader of the site key in httpd.conf.
 */
#include "http_client.h"

#include "config/unique_fd.h"

#include <QFile>
#include <QList>
#include <QRegularExpression>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>

namespace vantrel::test {

// Every failure, from a refused connect to a reply without a header end, returns the default
// HttpReply with status 0.
HttpReply HttpRequest(int port, const QByteArray& path, const QByteArray& formBody, const QByteArray& key,
                      const QByteArray& headers) {
    HttpReply reply;
    UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_port = htons(static_cast<uint16_t>(port));
    where.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The 20-second receive timeout bounds each recv, so a silent server ends the read loop
    // instead of hanging it.
    timeval timeout{20, 0};
    ::setsockopt(fd.get(), SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&where), sizeof where) != 0) {
        return reply;
    }
    // A null formBody means GET; an empty but non-null body still makes a POST with Content-Length
    // 0.
    QByteArray request = (formBody.isNull() ? "GET " : "POST ") + path + " HTTP/1.0\r\n";
    if (!headers.contains("Host:")) {
        request += "Host: 127.0.0.1:" + QByteArray::number(port) + "\r\n";
    }
    if (!key.isEmpty()) {
        request += "X-Vantrel-Key: " + key + "\r\n";
    }
    request += headers;
    if (!formBody.isNull()) {
        request += "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                   QByteArray::number(formBody.size()) + "\r\n";
    }
    request += "\r\n" + formBody;
    if (::send(fd.get(), request.constData(), static_cast<size_t>(request.size()), MSG_NOSIGNAL) !=
        request.size()) {
        return reply;
    }
    QByteArray answer;
    char buffer[8192];
    ssize_t got = 0;
    // Under HTTP/1.0 the server closes the connection after its reply, so reading until recv
    // returns 0 collects the whole answer; a timeout or an error also ends the loop.
    while ((got = ::recv(fd.get(), buffer, sizeof buffer, 0)) > 0) {
        answer.append(buffer, got);
    }
    const qsizetype split = answer.indexOf("\r\n\r\n");
    if (split < 0) {
        return reply;
    }
    reply.headers = answer.left(split);
    reply.body = answer.mid(split + 4);
    const QList<QByteArray> statusLine = reply.headers.left(reply.headers.indexOf("\r\n")).split(' ');
    // The status is the second space-separated word of the first line; for example, "HTTP/1.1 403
    // Forbidden" gives 403.
    reply.status = statusLine.size() > 1 ? statusLine[1].toInt() : 0;
    return reply;
}

QByteArray SiteKeyIn(const QString& workDir) {
    QFile conf(workDir + "/httpd.conf");
    if (!conf.open(QIODevice::ReadOnly)) {
        return {};
    }
    // Only the first match of lowercase hex is taken; a missing file or no match gives an empty
    // array.
    const auto match = QRegularExpression("vantrel_key=([0-9a-f]+)").match(QString::fromLatin1(conf.readAll()));
    return match.hasMatch() ? match.captured(1).toLatin1() : QByteArray();
}

} // namespace vantrel::test
