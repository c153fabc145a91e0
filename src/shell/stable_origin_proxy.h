#pragma once

#include <QByteArray>
#include <QThread>

#include <atomic>

namespace vantrel {

// The program's windows reach the site at one address, http://127.0.0.1:<configured port>,
// whatever port the web server got: the site's cookies and local storage stay with one origin, and
// applications that store their own address keep working when the configured port was taken.
// The engine sends its plain-HTTP requests through this loopback proxy, which passes requests for
// the site's address to the web server's real port with their Host unchanged (so PHP sees the
// stable address) and every other request on to where it was going. It runs in a thread of its
// own, so that a busy window never holds a page's requests back.
class TStableOriginProxy {
public:
    TStableOriginProxy();
    ~TStableOriginProxy();
    TStableOriginProxy(const TStableOriginProxy&) = delete;
    TStableOriginProxy& operator=(const TStableOriginProxy&) = delete;

    // The loopback port it listens on; 0 when it could not listen.
    int ListenPort() const { return listenPort_; }
    // Requests for http://127.0.0.1:sitePort (or localhost) go to the web server at serverPort.
    // Gives the port at which the windows reach the site: sitePort when the engine sends its
    // requests here, else the server's own.
    int Route(int sitePort, int serverPort);
    // The engine was started with EngineSwitches.
    void SetInUse() { inUse_ = true; }
    // The engine's switches that send its plain-HTTP requests, loopback ones included, here.
    QByteArray EngineSwitches() const;

private:
    QThread thread_;
    QObject* context_ = nullptr;
    int listenPort_ = 0;
    bool inUse_ = false;
    std::atomic<int> sitePort_{0};
    std::atomic<int> serverPort_{0};
};

// The windows need the proxy only when the web server did not get the configured port; it is
// started before the web engine's profile is made, which takes its switches. Null otherwise.
// Until RouteSite, requests for the site's address are answered 503 (never passed to whatever
// else holds that port).
void StartSiteProxy(int sitePort);
TStableOriginProxy* SiteProxy();
// The port at which the windows reach the site: the configured one when the proxy carries their
// requests, else the server's own (also when the server lost the configured port only after the
// engine had started without the proxy).
int RouteSite(int sitePort, int serverPort);

// Where a proxied request goes; empty host when the request is refused.
struct ProxyTarget {
    QByteArray host;
    int port = 0;
    QByteArray head; // what is sent before the rest of the client's bytes
    bool tunnel = false; // CONNECT: the client is answered "established", then bytes pass both ways
    int refusal = 0;     // the status to answer with when the request cannot be passed on
};

// Reads a proxy request's head (request line and headers, up to the blank line): requests in
// absolute form are passed on in origin form with "Connection: close" (each connection carries one
// request), proxy headers dropped; CONNECT opens a tunnel. The site's address is sent to the web
// server's port.
ProxyTarget ChooseProxyTarget(const QByteArray& head, int sitePort, int serverPort);

} // namespace vantrel
