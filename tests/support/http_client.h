#pragma once

#include <QByteArray>
#include <QString>

namespace vantrel::test {

struct HttpReply {
    int status = 0; // 0 when nothing answered
    QByteArray headers;
    QByteArray body;
};

// One request to 127.0.0.1 over plain HTTP/1.0; a body makes it a form POST. With the site's key
// it passes the site's guard; headers ("Name: value\r\n" each) are added, a Host among them
// taking the place of "127.0.0.1:PORT".
HttpReply HttpRequest(int port, const QByteArray& path, const QByteArray& formBody = {}, const QByteArray& key = {},
                      const QByteArray& headers = {});
// The site's key that the program rendered into the work directory's httpd.conf.
QByteArray SiteKeyIn(const QString& workDir);

} // namespace vantrel::test
