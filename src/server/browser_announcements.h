#pragma once

#include "process_control.h"

#include <QObject>

#include <functional>

class QLocalServer;

namespace vantrel {

// Where a helper of the external browser reports the id of the browser process that really
// shows the site (a launcher may hand over to another process): a local socket in the user's
// runtime folder, named by the MD5 of the browser's path in upper case. A client writes the id in
// decimal. Only processes of this user can connect, and the peer's user is checked as well.
class TBrowserAnnouncements : public QObject {
    Q_OBJECT
public:
    TBrowserAnnouncements(const QString& browserExe, std::function<void(TSysKit::ProcessId)> reported,
                          QObject* parent = nullptr);
    ~TBrowserAnnouncements() override;

    // The socket's path for that browser.
    static QString SocketPath(const QString& browserExe);

private:
    QLocalServer* server_ = nullptr;
    std::function<void(TSysKit::ProcessId)> reported_;
};

} // namespace vantrel
