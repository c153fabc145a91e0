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

    // The first half of the window's start-up in steps: Prepare takes the lock and sets up the
    // work directory, environment and settings (Serving: all went well); SpawnServers shows the
    // splash and starts the database server and the web server; WaitForWebServer waits until the
    // web server's workers listen (moving it to the next free port when another program took its
    // port meanwhile). StartServers is the last two. The database server's start goes on;
    // Supervise finishes it.
    Report Prepare();
    Report SpawnServers();
    Report WaitForWebServer();
    Report StartServers();
    // Prepare and SpawnServers taken before the window and its toolkit exist (nothing there needs
    // them), so that the splash shows and the servers come up while they are made. The outcome, or
    // the error raised, is kept for Begin.
    void BeginBeforeWindow();
    // Prepare and SpawnServers, or what BeginBeforeWindow kept of them (its error raised again).
    Report Begin();
    // Both steps, then the wait for the database server: the whole start in one call.
    Report Start();
    // Called regularly while the program runs: finishes the database server's start and starts a
    // server again that ended on its own, on the same port. Gives messages for the user.
    QStringList Supervise();
    // Supervise until the database server's start has an outcome.
    QStringList WaitForDatabase();
    // Ends the splash process, if it is still there (before any message of the start).
    void EndSplash();
    // Ends the splash, the external browser with its descendants, the web server's processes and
    // the database server (cleanly), each on its own; the process itself goes on.
    void Stop();

    // Where the server tree runs from: bin beside the executable, or its copy in the work directory
    // when the executable lies on a CD.
    QString BinDir();
    QString RenderHttpdConf();
    QString RenderPhpIni();
    QString WriteMyIni();

    // The database server was started and has neither served nor failed yet; looked at afresh, so
    // that a first page that waits for it is asked for the moment it serves.
    bool DatabaseStarting();
    // The database server's socket while it serves, empty otherwise.
    QString DatabaseSocket() const;
    // The site at the web server's real port: what PHP and an external browser see.
    QString HomeUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(WebPort); }
    QString ApplicationTitle() const;
    AppSettings& Settings() { return settings_; }

    // How long a server may take to serve before its start counts as failed.
    std::chrono::milliseconds ServeLimit{std::chrono::seconds(30)};
    // How often a server that lost its port to another program moves to the next free one, and how
    // often a server that ended while the program ran is started again.
    static constexpr int PortAttempts = 5;
    static constexpr int RestartLimit = 3;

    QString WorkFolder;
    // This run's key of the site (see site_key.h); made by Prepare.
    QByteArray SiteKey;
    // The key that the web server asks for: SiteKey in loopback mode; none when the site is
    // shared on the network.
    QByteArray GuardedSiteKey() const;
    TSysKit::ProcessId ReportedBrowserProcessId = 0;
    TSysKit::ProcessId BrowserProcessId = 0;
    // Removed at the shutdown, however the program ends.
    QString BrowserAnnouncementSocket;
    TSysKit::TCardinalArray ApacheProcessIds;
    QString BinFolder;
    int MySqlPort = 0;
    int WebPort = 0;
    // The configured port: the program's windows reach the site there, whatever WebPort is.
    int SitePort = 0;
    TSysKit::ProcessId MySqlProcessId = 0;
    QString MyIniFile;
    QString MySqlExe;
    TSysKit::ProcessId SplashProcessId = 0;
    TSysKit::ProcessId ApacheProcessId = 0;
    QString ApacheExe;
    QString HttpdConfFile;

private:
    enum class DatabaseState { None, Starting, Serving, Failed };
    enum class Listening { Yes, Ended, TimedOut };

    QString appPath() const;
    QString workDir() const;
    bool onCdRom() const;
    QString webServerLog() const;
    QString databaseServerLog() const;
    void setEnvironment();
    void setDatabaseEnvironment();
    void setServerPaths();
    QString binFolderToUse() const;
    bool loopbackOnly() const;
    void startDatabaseServer();
    void spawnDatabaseServer();
    QString superviseDatabase();
    // A starting database server that now serves is marked so; true when it does.
    bool noticeDatabaseServes();
    bool spawnWebServer();
    // The web server on the first free port from `first`; NoFreePort when there is none.
    Report spawnWebServerFrom(int first);
    Listening waitUntilListening(TSysKit::ProcessId id, int port);
    bool restartWebServer();
    void endWithDescendants(TSysKit::ProcessId id);

    QString executable_;
    std::function<void()> pump_;
    AppSettings settings_;
    bool stopping_ = false;
    DatabaseState databaseState_ = DatabaseState::None;
    std::chrono::steady_clock::time_point databaseDeadline_;
    int databasePortAttempts_ = 0;
    int databaseRestarts_ = 0;
    int webRestarts_ = 0;
    // What BeginBeforeWindow did: its report, or the message of the error it met.
    struct EarlyBegin {
        bool taken = false;
        Report report;
        QString error;
    } early_;
};

} // namespace vantrel
