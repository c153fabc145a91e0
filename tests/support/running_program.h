#pragma once

#include "app_folder.h"
#include "server/process_control.h"

#include <QByteArray>

#include <functional>

namespace vantrel::test {

// The program of a demo folder, started as a user starts it: it relaunches itself, and the
// relaunched process runs the window and the servers.
class Program {
public:
    // Started normally, or with the show state a desktop launcher gives (7: minimised); waits until
    // the site serves, or only until the window's process runs.
    explicit Program(const AppFolder& app, int showState = 1, bool untilServing = true);
    // Whatever a failed test left running goes.
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Waits until no process of the folder is left.
    bool allEnded(int seconds = 20) const;
    // This run's key of the site, as the program rendered it.
    QByteArray key() const;
    // The loopback port the window process listens on for its web view's requests (the proxy of
    // the site's stable address); 0 when there is none.
    int windowProxyPort() const;

    TSysKit::ProcessId id = 0;
    int port = 0; // the web server's real port

private:
    TSysKit::ProcessId windowProcess() const;
    int servingPort() const;

    const AppFolder& app_;
    int showState_;
};

// Asks every tenth of a second until the condition holds or the time is up.
bool waitUntil(const std::function<bool()>& condition, int seconds);

} // namespace vantrel::test
