#pragma once

#include "../config/settings.h"
#include "process_control.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>

namespace vantrel {

// The servers of one installation: renders their configuration into the work directory, picks
// free ports, starts the database and web servers as children of this process, waits until they
// serve, and ends them again. The main window owns one; it holds no window of its own, so that it
// runs the same in a test.
class ServerStack {
public:
    enum class Outcome {
        Serving,         // the web server serves at WebPort
        AlreadyRunning,  // another instance of the same executable holds the lock
        NoFreePort,      // no port from the configured one upward could be opened
        WebServerFailed, // the web server ended, or did not serve within the time limit
    };
    struct Report {
        Outcome outcome = Outcome::Serving;
        QString message;      // for a message box when the outcome is not Serving
        QStringList warnings; // problems that leave the site usable (the database server)
    };

    // The installation of the executable at that path (the running one by default). The pump
    // handles pending events while the start waits.
    explicit ServerStack(QString executable = {}, std::function<void()> pump = {});

    // The first half of the window's start-up: lock, work directory, environment, settings, splash,
    // database server, web server, and the wait until the web server serves.
    Report Start();
    // Ends the splash, the external browser with its descendants, the web server's processes and
    // the database server (cleanly), each on its own; the process itself goes on.
    void Stop();

    // Where the server tree runs from: bin beside the executable, or its copy in the work directory
    // when the executable lies on a CD.
    QString BinDir();
    QString RenderHttpdConf();
    QString RenderPhpIni();
    QString WriteMyIni();

    QString HomeUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(WebPort); }
    QString ApplicationTitle() const;
    AppSettings& Settings() { return settings_; }

    // How long a server may take to serve before its start counts as failed.
    std::chrono::milliseconds ServeLimit{std::chrono::seconds(30)};

    QString WorkFolder;
    TSysKit::ProcessId ReportedBrowserProcessId = 0;
    TSysKit::ProcessId BrowserProcessId = 0;
    TSysKit::TCardinalArray ApacheProcessIds;
    QString BinFolder;
    int MySqlPort = 0;
    int WebPort = 0;
    TSysKit::ProcessId MySqlProcessId = 0;
    QString MyIniFile;
    QString MySqlExe;
    TSysKit::ProcessId SplashProcessId = 0;
    TSysKit::ProcessId ApacheProcessId = 0;
    QString ApacheExe;
    QString HttpdConfFile;

private:
    QString appPath() const;
    QString workDir() const;
    bool onCdRom() const;
    QString webServerLog() const;
    QString databaseServerLog() const;
    void setEnvironment();
    void setServerPaths();
    void startDatabaseServer();
    bool waitUntilServing(TSysKit::ProcessId id, int port);
    void endWithDescendants(TSysKit::ProcessId id);

    QString executable_;
    std::function<void()> pump_;
    AppSettings settings_;
};

} // namespace vantrel
