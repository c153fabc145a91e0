#include "shell/stable_origin_proxy.h"

#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

using namespace vantrel;

namespace {

constexpr int SitePort = 8080;
constexpr int ServerPort = 8095;

TEST(StableOriginProxy, PassesTheSitesRequestsToTheServersPortWithTheirHost) {
    struct Case {
        const char* name;
        QByteArray head;
        QByteArray host;
        int port;
        QByteArray sent; // the head passed on; empty for a tunnel
        int refusal;
    };
    const QByteArray headers = "Host: 127.0.0.1:8080\r\nProxy-Connection: keep-alive\r\nCookie: a=1\r\n"
                               "Connection: keep-alive\r\nKeep-Alive: 300\r\n\r\n";
    const QByteArray passed = "Host: 127.0.0.1:8080\r\nCookie: a=1\r\nConnection: close\r\n\r\n";
    const Case cases[] = {
        {"site", "GET http://127.0.0.1:8080/wp/?p=1 HTTP/1.1\r\n" + headers, "127.0.0.1", ServerPort,
         "GET /wp/?p=1 HTTP/1.1\r\n" + passed, 0},
        {"site_by_name_and_no_path", "POST http://LocalHost:8080 HTTP/1.1\r\n" + headers, "127.0.0.1", ServerPort,
         "POST / HTTP/1.1\r\n" + passed, 0},
        {"query_without_path", "GET http://127.0.0.1:8080?x=%2F HTTP/1.1\r\n" + headers, "127.0.0.1", ServerPort,
         "GET /?x=%2F HTTP/1.1\r\n" + passed, 0},
        {"the_servers_own_port_as_it_is", "GET http://127.0.0.1:8095/ HTTP/1.1\r\n" + headers, "127.0.0.1",
         ServerPort, "GET / HTTP/1.1\r\n" + passed, 0},
        {"another_loopback_port", "GET http://127.0.0.1:8081/a HTTP/1.1\r\n" + headers, "127.0.0.1", 8081,
         "GET /a HTTP/1.1\r\n" + passed, 0},
        {"another_host_default_port", "GET http://example.org/ HTTP/1.1\r\n" + headers, "example.org", 80,
         "GET / HTTP/1.1\r\n" + passed, 0},
        {"tunnel_to_the_site", "CONNECT 127.0.0.1:8080 HTTP/1.1\r\nHost: 127.0.0.1:8080\r\n\r\n", "127.0.0.1",
         ServerPort, {}, 0},
        {"tunnel_elsewhere", "CONNECT [::1]:443 HTTP/1.1\r\n\r\n", "::1", 443, {}, 0},
        {"user_part_refused", "GET http://127.0.0.1:8080@evil.example/ HTTP/1.1\r\n" + headers, {}, 0, {}, 400},
        {"origin_form_refused", "GET / HTTP/1.1\r\n" + headers, {}, 0, {}, 400},
        {"not_http_refused", "GET ftp://127.0.0.1:8080/ HTTP/1.1\r\n" + headers, {}, 0, {}, 400},
        {"bad_port_refused", "CONNECT 127.0.0.1:99999 HTTP/1.1\r\n\r\n", {}, 0, {}, 400},
        {"request_line_with_spaces_refused", "GET http://127.0.0.1:8080/a b HTTP/1.1\r\n\r\n", {}, 0, {}, 400},
    };
    for (const Case& c : cases) {
        const ProxyTarget target = ChooseProxyTarget(c.head, SitePort, ServerPort);
        EXPECT_EQ(target.refusal, c.refusal) << c.name;
        if (c.refusal == 0) {
            EXPECT_EQ(target.host, c.host) << c.name;
            EXPECT_EQ(target.port, c.port) << c.name;
            EXPECT_EQ(target.head, c.sent) << c.name;
        }
    }
    EXPECT_EQ(ChooseProxyTarget("GET http://127.0.0.1:8080/ HTTP/1.1\r\n\r\n", SitePort, 0).refusal, 503)
        << "the site's address before the server serves";
}

void send(QTcpSocket& socket, const QByteArray& data) {
    socket.write(data);
    while (socket.bytesToWrite() > 0 && socket.waitForBytesWritten(5000)) {
    }
}

// Reads from a socket until the condition holds or the time is up.
QByteArray readUntil(QTcpSocket& socket, const std::function<bool(const QByteArray&)>& done) {
    QByteArray data;
    while (!done(data) && (socket.bytesAvailable() > 0 || socket.waitForReadyRead(5000))) {
        data += socket.readAll();
    }
    return data;
}

// The real proxy between a client and a server: the request with its body reaches the server's
// port in origin form, the answer comes back and the connection ends with it; a tunnel carries
// bytes both ways.
TEST(StableOriginProxy, CarriesRequestsBodiesAnswersAndTunnels) {
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    TStableOriginProxy proxy;
    ASSERT_GT(proxy.ListenPort(), 0);
    EXPECT_EQ(proxy.Route(SitePort, server.serverPort()), server.serverPort()) << "the engine does not use it yet";
    proxy.SetInUse();
    EXPECT_EQ(proxy.Route(SitePort, server.serverPort()), SitePort);

    const QByteArray body(300000, 'b'); // more than one read
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(proxy.ListenPort()));
    ASSERT_TRUE(client.waitForConnected(5000));
    send(client, "POST http://127.0.0.1:8080/form.php HTTP/1.1\r\nHost: 127.0.0.1:8080\r\nContent-Length: " +
                 QByteArray::number(body.size()) + "\r\n\r\n" + body);
    ASSERT_TRUE(server.waitForNewConnection(5000));
    std::unique_ptr<QTcpSocket> upstream(server.nextPendingConnection());
    const QByteArray received = readUntil(*upstream, [&](const QByteArray& d) { return d.endsWith(body); });
    EXPECT_TRUE(received.startsWith("POST /form.php HTTP/1.1\r\nHost: 127.0.0.1:8080\r\n")) << received.left(200).toStdString();
    EXPECT_TRUE(received.contains("\r\nConnection: close\r\n\r\n" + body));
    send(*upstream, "HTTP/1.1 200 OK\r\n\r\nanswered");
    upstream->disconnectFromHost();
    const QByteArray answer = readUntil(client, [](const QByteArray&) { return false; });
    EXPECT_EQ(answer, "HTTP/1.1 200 OK\r\n\r\nanswered");
    EXPECT_EQ(client.state(), QAbstractSocket::UnconnectedState) << "the connection ends with the answer";

    QTcpSocket tunnel;
    tunnel.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(proxy.ListenPort()));
    ASSERT_TRUE(tunnel.waitForConnected(5000));
    send(tunnel, "CONNECT localhost:8080 HTTP/1.1\r\n\r\nfirst");
    ASSERT_TRUE(server.waitForNewConnection(5000));
    upstream.reset(server.nextPendingConnection());
    EXPECT_EQ(readUntil(*upstream, [](const QByteArray& d) { return d.size() >= 5; }), "first");
    EXPECT_EQ(readUntil(tunnel, [](const QByteArray& d) { return d.endsWith("\r\n\r\n"); }),
              "HTTP/1.1 200 Connection established\r\n\r\n");
    send(*upstream, "back");
    EXPECT_EQ(readUntil(tunnel, [](const QByteArray& d) { return d.size() >= 4; }), "back");
    send(tunnel, "again");
    EXPECT_EQ(readUntil(*upstream, [](const QByteArray& d) { return d.size() >= 5; }), "again");

    // A server that is not there: the engine shows an error page, not an endless wait.
    server.close();
    QTcpSocket refused;
    refused.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(proxy.ListenPort()));
    ASSERT_TRUE(refused.waitForConnected(5000));
    send(refused, "GET http://127.0.0.1:8080/ HTTP/1.1\r\n\r\n");
    EXPECT_TRUE(readUntil(refused, [](const QByteArray&) { return false; }).startsWith("HTTP/1.1 502 "));
}

} // namespace
