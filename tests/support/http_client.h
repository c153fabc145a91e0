#pragma once

#include <QByteArray>

namespace vantrel::test {

struct HttpReply {
    int status = 0; // 0 when nothing answered
    QByteArray headers;
    QByteArray body;
};

// One request to 127.0.0.1 over plain HTTP/1.0; a body makes it a form POST.
HttpReply HttpRequest(int port, const QByteArray& path, const QByteArray& formBody = {});

} // namespace vantrel::test
