#include "server_stack.h"

#include "../config/directories.h"
#include "../config/environment.h"
#include "../config/errors.h"
#include "../config/file_ops.h"
#include "../config/ini_file.h"
#include "../config/start_trace.h"
#include "instance_lock.h"
#include "medium_copy.h"
#include "site_key.h"
#include "ports.h"
#include "show_state.h"
#include "stale_instances.h"
#include "server_tree_copy.h"
#include "templates.h"

#include <QDir>
#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <utility>

#include <unistd.h>

namespace vantrel {
namespace {

using namespace std::chrono_literals;
using TSysKit::ProcessId;

// A server's start is noticed within this step; the Part's 330 ms poll is the upper bound of it.
constexpr int ServePollStepMs = 10;
constexpr auto DatabaseStopLimit = 10s;
// A database server still starting up does not heed SIGTERM; its files are as safe with a kill.
constexpr auto StartingDatabaseStopLimit = 1s;
// The web server's stop ends its workers at once; it takes a few milliseconds.
constexpr auto WebServerStopLimit = 2s;
constexpr char ProductName[] = "Vantrel";
constexpr char FileVersion[] = "8.99";
constexpr char LoopbackAddress[] = "127.0.0.1";

QByteArray slashForm(const QString& path) {
    return QFile::encodeName(QString(path).replace(QLatin1Char('\\'), QLatin1Char('/')));
}

// Canonical path of an existing file, empty otherwise: what the servers get for optional files.
QString existingFile(const QString& path) {
    return TSysKit::FileExists(path) ? QFileInfo(path).canonicalFilePath() : QString();
}

} // namespace

ServerStack::ServerStack(QString executable, std::function<void()> pump)
    : executable_(executable.isEmpty() ? TSysKit::ExePath() : std::move(executable)), pump_(std::move(pump)),
      settings_(executable_) {}

QString ServerStack::appPath() const {
    const QString dir = QFileInfo(executable_).path();
    return dir.endsWith(QLatin1Char('/')) ? dir : dir + QLatin1Char('/');
}

QString ServerStack::workDir() const {
    return TSysKit::WorkDirOf(executable_);
}

bool ServerStack::onCdRom() const {
    return TSysKit::IsCdRomDrive(QFileInfo(executable_).path());
}

// The templates name the same files.
QString ServerStack::webServerLog() const {
    return workDir() + QStringLiteral("/apache-error.log");
}

QString ServerStack::databaseServerLog() const {
    return workDir() + QStringLiteral("/mysql-error.log");
}

// The settings' "ip" keeps the site on the loopback address; anything else shares it on the network.
bool ServerStack::loopbackOnly() const {
    return settings_.ReadConfig(QStringLiteral("ip")) == QLatin1String(LoopbackAddress);
}

QByteArray ServerStack::GuardedSiteKey() const {
    return loopbackOnly() ? SiteKey : QByteArray();
}

QString ServerStack::DatabaseSocket() const {
    return databaseState_ == DatabaseState::Serving ? WorkFolder + QStringLiteral("/mysql.sock") : QString();
}

QString ServerStack::ApplicationTitle() const {
    const QString title = settings_.ReadConfig(QStringLiteral("title")).trimmed();
    return title.isEmpty() ? QString::fromLatin1(ProductName) : title;
}

ServerStack::Report ServerStack::Prepare() {
    Report report;
    if (!TSysKit::AcquireInstanceMutex(TSysKit::ProgramHash(executable_))) {
        report.outcome = Outcome::AlreadyRunning;
        report.message = QStringLiteral("An instance of this application is already running!");
        return report;
    }
    WorkFolder = workDir();
    SiteKey = NewSiteKey();
    setEnvironment();
    settings_.ExtractConfigIni();
    settings_.ResetBrandIni();
    TSysKit::TraceStep("work directory and settings ready");
    return report;
}

ServerStack::Report ServerStack::SpawnServers() {
    SplashProcessId = TSysKit::RunProgram(executable_, {QStringLiteral("splash"), settings_.ConfigIniFile()},
                                          {}, TSysKit::SW_SHOWNORMAL, TSysKit::ChildLifetime::TiedToParent);
    TSysKit::TraceStep("splash started");
    // Leftovers of an earlier run go before a CD start's copy replaces their programs: a replaced
    // program is no longer found by its path.
    const QString bin = binFolderToUse();
    KillStaleInstances({bin + QStringLiteral("/mysql/bin/mysqld"), bin + QStringLiteral("/apache/apache")});
    BinFolder = BinDir();
    setServerPaths();
    startDatabaseServer();
    TSysKit::TraceStep("database server started");
    setDatabaseEnvironment();

    RenderPhpIni();
    const QString configuredPort = settings_.ReadConfig(QStringLiteral("port"));
    bool isNumber = false;
    const int wantedPort = configuredPort.trimmed().toInt(&isNumber);
    if (!isNumber) {
        throw Exception(QStringLiteral("'%1' is not a valid integer value").arg(configuredPort));
    }
    SitePort = wantedPort;
    ApacheExe = BinFolder + QStringLiteral("/apache/apache");
    return spawnWebServerFrom(wantedPort);
}

ServerStack::Report ServerStack::spawnWebServerFrom(int first) {
    Report report;
    WebPort = TSysKit::FindFreePort(first, loopbackOnly());
    HttpdConfFile = RenderHttpdConf();
    if (WebPort < 0) {
        report.outcome = Outcome::NoFreePort;
        report.message = QStringLiteral("No free port was found for the web server from port %1 upward.").arg(SitePort);
        return report;
    }
    spawnWebServer(); // a failed start leaves no process id, which the wait takes as ended
    TSysKit::TraceStep("web server started");
    return report;
}

ServerStack::Report ServerStack::WaitForWebServer() {
    for (int attempt = 1;; ++attempt) {
        const Listening listening = waitUntilListening(ApacheProcessId, WebPort);
        if (listening == Listening::Yes) {
            TSysKit::TraceStep("web server serves");
            ApacheProcessIds = TSysKit::FindProcessesByPath(ApacheExe);
            return {};
        }
        // Another program took the port between the probe and the server's start: the next one.
        if (listening == Listening::Ended && attempt < PortAttempts && TSysKit::IsPortInUse(WebPort, loopbackOnly())) {
            if (Report next = spawnWebServerFrom(WebPort + 1); next.outcome != Outcome::Serving) {
                return next;
            }
            continue;
        }
        Report report;
        report.outcome = Outcome::WebServerFailed;
        report.message =
            QStringLiteral("The web server could not be started. Its error log is %1").arg(webServerLog());
        return report;
    }
}

ServerStack::Report ServerStack::StartServers() {
    Report report = SpawnServers();
    return report.outcome == Outcome::Serving ? WaitForWebServer() : report;
}

void ServerStack::BeginBeforeWindow() {
    try {
        early_.report = Begin();
    } catch (const Exception& error) {
        early_.error = error.message();
    }
    early_.taken = true;
}

ServerStack::Report ServerStack::Begin() {
    if (early_.taken) {
        if (!early_.error.isEmpty()) {
            throw Exception(early_.error);
        }
        return early_.report;
    }
    Report report = Prepare();
    return report.outcome == Outcome::Serving ? SpawnServers() : report;
}

ServerStack::Report ServerStack::Start() {
    Report report = Prepare();
    if (report.outcome == Outcome::Serving) {
        report = StartServers();
    }
    if (report.outcome == Outcome::Serving) {
        report.warnings += WaitForDatabase();
    }
    return report;
}

QStringList ServerStack::Supervise() {
    QStringList messages;
    if (stopping_) {
        return messages;
    }
    if (const QString message = superviseDatabase(); !message.isEmpty()) {
        messages.append(message);
    }
    if (ApacheProcessId && !TSysKit::ProcessExists(ApacheProcessId) && !restartWebServer()) {
        messages.append(QStringLiteral("The web server stopped and could not be started again. Its error log is %1")
                            .arg(webServerLog()));
    }
    return messages;
}

QStringList ServerStack::WaitForDatabase() {
    QStringList messages;
    while (databaseState_ == DatabaseState::Starting) {
        messages += Supervise();
        if (databaseState_ == DatabaseState::Starting) {
            if (pump_) {
                pump_();
            }
            QThread::msleep(ServePollStepMs);
        }
    }
    return messages;
}

void ServerStack::EndSplash() {
    if (SplashProcessId) {
        TSysKit::KillProcess(SplashProcessId);
        SplashProcessId = 0;
    }
}

void ServerStack::setEnvironment() {
    TSysKit::SetPhpRc(WorkFolder);
    TSysKit::SetOsLanguage();
    TSysKit::SetEnvironmentVariable("SERVER_FILENAME", executable_);
    TSysKit::SetEnvironmentVariable("SERVER_FILEVERSION", QString::fromLatin1(FileVersion));
    TSysKit::SetEnvironmentVariable("SERVER_APPNAME", QString::fromLatin1(ProductName));
    // A folder of the user's own where the site keeps what it writes (also on a CD).
    const QString siteData = WorkFolder + QStringLiteral("/sitedata");
    QDir().mkpath(siteData);
    TSysKit::SetEnvironmentVariable("SERVER_DATADIR", siteData);
}

// How PHP reaches the database server: its socket (the root account answers only there) and its
// port at the start. Empty without a database server.
void ServerStack::setDatabaseEnvironment() {
    const bool database = MySqlPort > 0;
    TSysKit::SetEnvironmentVariable("SERVER_MYSQLPORT", database ? QString::number(MySqlPort) : QString());
    TSysKit::SetEnvironmentVariable("SERVER_MYSQLSOCKET", database ? WorkFolder + QStringLiteral("/mysql.sock") : QString());
}

void ServerStack::setServerPaths() {
    TSysKit::SetEnvironmentVariable("PHP_EXE", existingFile(BinFolder + QStringLiteral("/apache/php")));
    const QString openSsl = existingFile(BinFolder + QStringLiteral("/apache/openssl.cnf"));
    TSysKit::SetEnvironmentVariable("OPENSSL_CONF", openSsl);
    TSysKit::SetEnvironmentVariable("SSLEAY_CONF", openSsl);
}

void ServerStack::startDatabaseServer() {
    MySqlExe = BinFolder + QStringLiteral("/mysql/bin/mysqld");
    if (!TSysKit::FileExists(MySqlExe) ||
        !TSysKit::DirectoryExists(appPath() + QStringLiteral("data/mysql"))) {
        return;
    }
    MySqlPort = TSysKit::FindFreePort(3306, true);
    MyIniFile = WriteMyIni();
    spawnDatabaseServer();
}

// On MySqlPort. Killed, not asked, when this program dies: a database server still starting up
// does not heed SIGTERM, and its committed rows survive a kill.
void ServerStack::spawnDatabaseServer() {
    try {
        TSysKit::IniWrite(MyIniFile, QStringLiteral("mysqld"), QStringLiteral("port"), QString::number(MySqlPort));
    } catch (...) {
        // The command line names the port too.
    }
    MySqlProcessId = TSysKit::RunProgram(
        MySqlExe,
        {QStringLiteral("--defaults-file=%1").arg(MyIniFile), QStringLiteral("--port=%1").arg(MySqlPort),
         QStringLiteral("--innodb"), QStringLiteral("--language=%1").arg(BinFolder + "/mysql/share/english"),
         QStringLiteral("--user=root")},
        {}, TSysKit::SW_HIDE, TSysKit::ChildLifetime::KilledWithParent, {}, databaseServerLog());
    databaseState_ = DatabaseState::Starting;
    databaseDeadline_ = std::chrono::steady_clock::now() + ServeLimit;
}

QString ServerStack::superviseDatabase() {
    const bool running = TSysKit::ProcessExists(MySqlProcessId);
    switch (databaseState_) {
    case DatabaseState::None:
    case DatabaseState::Failed:
        return {};
    case DatabaseState::Serving:
        if (running) {
            return {};
        }
        if (++databaseRestarts_ <= RestartLimit) {
            spawnDatabaseServer();
            return {};
        }
        databaseState_ = DatabaseState::Failed;
        return QStringLiteral("The database server stopped and could not be started again. Its error log is %1")
            .arg(databaseServerLog());
    case DatabaseState::Starting:
        if (running && noticeDatabaseServes()) {
            return {};
        }
        if (running && std::chrono::steady_clock::now() < databaseDeadline_) {
            return {};
        }
        // Another program took the port between the probe and the server's start: the next free
        // one, and PHP learns of it (the web server reads its settings again).
        if (!running && ++databasePortAttempts_ < PortAttempts && TSysKit::IsPortInUse(MySqlPort, true)) {
            MySqlPort = TSysKit::FindFreePort(MySqlPort + 1, true);
            if (MySqlPort > 0) {
                RenderPhpIni();
                TSysKit::AskToReload(ApacheProcessId);
                spawnDatabaseServer();
                return {};
            }
        }
        databaseState_ = DatabaseState::Failed;
        return QStringLiteral("The database server could not be started. Its error log is %1").arg(databaseServerLog());
    }
    return {};
}

bool ServerStack::noticeDatabaseServes() {
    if (databaseState_ != DatabaseState::Starting || !TSysKit::ProcessListensOn(MySqlProcessId, MySqlPort)) {
        return false;
    }
    databaseState_ = DatabaseState::Serving;
    TSysKit::TraceStep("database server serves");
    return true;
}

bool ServerStack::DatabaseStarting() {
    noticeDatabaseServes();
    return databaseState_ == DatabaseState::Starting;
}

bool ServerStack::spawnWebServer() {
    // A pid file of an earlier run names an id that may now be another process's; the web server
    // would take it for itself and refuse to start. Stale servers of ours have gone by now.
    QFile::remove(WorkFolder + QStringLiteral("/httpd.pid"));
    // Only the rendered php.ini counts, not the system's own PHP settings folder.
    ApacheProcessId = TSysKit::RunProgram(
        ApacheExe, {QStringLiteral("-f"), HttpdConfFile, QStringLiteral("-DFOREGROUND")}, {}, TSysKit::SW_HIDE,
        TSysKit::ChildLifetime::TiedToParent, {"PHP_INI_SCAN_DIR="}, webServerLog());
    return ApacheProcessId != 0;
}

// The web server ended on its own: started again on the same port, so that the site keeps its
// address and the window its cookies and storage.
bool ServerStack::restartWebServer() {
    if (++webRestarts_ > RestartLimit || !spawnWebServer() ||
        waitUntilListening(ApacheProcessId, WebPort) != Listening::Yes) {
        ApacheProcessId = 0;
        return false;
    }
    ApacheProcessIds = TSysKit::FindProcessesByPath(ApacheExe);
    return true;
}

ServerStack::Listening ServerStack::waitUntilListening(ProcessId id, int port) {
    const auto deadline = std::chrono::steady_clock::now() + ServeLimit;
    // Its workers hold the listening socket once it answers: the socket that the parent opens while
    // it reads its settings the first time may be replaced, dropping a connection made meanwhile.
    auto workerListens = [id, port] {
        const TSysKit::TCardinalArray workers = TSysKit::ListDescendants(id);
        return std::any_of(workers.begin(), workers.end(),
                           [port](ProcessId worker) { return TSysKit::ProcessListensOn(worker, port); });
    };
    while (id != 0 && TSysKit::ProcessExists(id)) {
        // The caller's own work goes on meanwhile, the first time right after the server started.
        if (pump_) {
            pump_();
        }
        if (TSysKit::ProcessListensOn(id, port) && workerListens()) {
            return Listening::Yes;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return Listening::TimedOut;
        }
        QThread::msleep(ServePollStepMs);
    }
    return Listening::Ended;
}

QString ServerStack::binFolderToUse() const {
    return onCdRom() ? workDir() + QStringLiteral("/bin") : appPath() + QStringLiteral("bin");
}

QString ServerStack::BinDir() {
    QString bin = appPath() + QStringLiteral("bin");
    if (onCdRom()) {
        // Files copied from a CD arrive read-only. Copy and clearing report nothing: the copy in
        // the work directory is used whatever they managed.
        CopyServerTree(bin, workDir());
        bin = workDir() + QStringLiteral("/bin");
        TSysKit::SetTreeReadOnly(bin, false);
    }
    return bin;
}

QString ServerStack::RenderHttpdConf() {
    const QString output = WorkFolder + QStringLiteral("/httpd.conf");
    try {
        QString docRoot = appPath() + QStringLiteral("www");
        if (onCdRom() && IsFlagOn(settings_.ReadConfig(QStringLiteral("copyfilestoharddisk")))) {
            // The site's uploads of earlier runs stay.
            CopyFromMedium(docRoot, WorkFolder, MediumCopy::Merge);
            docRoot = WorkFolder + QStringLiteral("/www");
        }
        const QByteArray ip = loopbackOnly() ? QByteArray(LoopbackAddress) : QByteArray("0.0.0.0");
        QByteArray text = TSysKit::ReadFileText(BinFolder + QStringLiteral("/apache/httpd.conf"));
        text = TSysKit::ReplaceText(text, "$PHPRC$", slashForm(WorkFolder), true);
        text = TSysKit::ReplaceText(text, "$BINDIR$", slashForm(BinFolder), true);
        text = TSysKit::ReplaceText(text, "$IP$", ip, true);
        text = TSysKit::ReplaceText(text, "$PORT$", QByteArray::number(WebPort), true);
        text = TSysKit::ReplaceText(text, "$DOCROOT$", slashForm(docRoot), true);
        text = TSysKit::ReplaceText(text, "$WORKERUSER$", TSysKit::WorkerUserLines(::geteuid(), ::getegid()), true);
        // A site shared on the network (the author's choice) is open to every visitor.
        text = TSysKit::ReplaceText(text, "$SITEGUARD$", SiteGuardBlock(GuardedSiteKey(), {WebPort, SitePort}), true);
        TSysKit::WriteFileText(output, text);
    } catch (...) {
        // The server starts with whatever an earlier start left there.
    }
    return output;
}

QString ServerStack::RenderPhpIni() {
    const QString output = WorkFolder + QStringLiteral("/php.ini");
    try {
        const QString sendmail =
            existingFile(TSysKit::ExpandFromAppDir(BinFolder + QStringLiteral("/apache/sendmail")));
        QByteArray text = TSysKit::ReadFileText(BinFolder + QStringLiteral("/apache/php.ini"));
        text = TSysKit::ReplaceText(text, "$PHPRC$", slashForm(WorkFolder), true);
        text = TSysKit::ReplaceText(text, "$BINDIR$", slashForm(BinFolder), true);
        text = TSysKit::ReplaceText(text, "$MYSQLPORT$", QByteArray::number(MySqlPort), true);
        text = TSysKit::ReplaceText(text, "$SENDMAILEXE$", slashForm(sendmail), true);
        text = TSysKit::DropAbsentExtensions(text, BinFolder + QStringLiteral("/php/ext"));
        TSysKit::WriteFileText(output, text);
    } catch (...) {
        // As above: the old output, if any, stays.
    }
    return output;
}

QString ServerStack::WriteMyIni() {
    const QString output = workDir() + QStringLiteral("/my.ini");
    const QString section = QStringLiteral("mysqld");
    auto quoted = [](const QString& path) {
        return QLatin1Char('"') + QString::fromUtf8(slashForm(path)) + '"';
    };
    try {
        TSysKit::IniWrite(output, section, QStringLiteral("basedir"),
                          quoted(BinFolder + QStringLiteral("/mysql")));
        TSysKit::IniWrite(output, section, QStringLiteral("datadir"),
                          quoted(appPath() + QStringLiteral("data")));
        TSysKit::IniWrite(output, section, QStringLiteral("bind-address"),
                          QString::fromLatin1(LoopbackAddress));
        TSysKit::IniWrite(output, section, QStringLiteral("port"), QString::number(MySqlPort));
        // The socket and the server's own files stay in the user's private work directory; the
        // password-less root account is reachable through that socket only.
        const QString work = workDir();
        TSysKit::IniWrite(output, section, QStringLiteral("socket"), quoted(work + QStringLiteral("/mysql.sock")));
        TSysKit::IniWrite(output, section, QStringLiteral("pid-file"),
                          quoted(work + QStringLiteral("/mysqld.pid")));
        TSysKit::IniWrite(output, section, QStringLiteral("log-error"), quoted(databaseServerLog()));
        TSysKit::IniWrite(output, section, QStringLiteral("skip-name-resolve"), QStringLiteral("1"));
        // Files the server reads or writes for SQL (LOAD DATA, INTO OUTFILE) stay in one folder of
        // the private work directory.
        const QString files = work + QStringLiteral("/mysql-files");
        QDir().mkpath(files);
        TSysKit::IniWrite(output, section, QStringLiteral("secure-file-priv"), quoted(files));
        TSysKit::IniWrite(output, section, QStringLiteral("innodb_log_file_size"), QStringLiteral("8M"));
        // The server clears its caches at its start, and a desktop site's tables are small: the
        // defaults (128 MiB each for MyISAM's and Aria's, 16 MiB for InnoDB's log) cost a tenth
        // of a second and 30 MiB before the first page can ask anything.
        TSysKit::IniWrite(output, section, QStringLiteral("key_buffer_size"), QStringLiteral("8M"));
        TSysKit::IniWrite(output, section, QStringLiteral("aria_pagecache_buffer_size"), QStringLiteral("8M"));
        TSysKit::IniWrite(output, section, QStringLiteral("innodb_log_buffer_size"), QStringLiteral("4M"));
        TSysKit::IniWrite(output, section, QStringLiteral("character-sets-dir"),
                          quoted(BinFolder + QStringLiteral("/mysql/share/charsets")));
        if (onCdRom()) {
            // What the user wrote in earlier runs stays, unless the medium carries new data.
            CopyFromMedium(appPath() + QStringLiteral("data"), work, MediumCopy::Replace);
            TSysKit::IniWrite(output, section, QStringLiteral("datadir"), quoted(work + QStringLiteral("/data")));
        }
    } catch (...) {
        // The server reads what could be written.
    }
    return output;
}

void ServerStack::endWithDescendants(ProcessId id) {
    for (const ProcessId descendant : TSysKit::ListDescendants(id)) {
        try {
            TSysKit::KillProcess(descendant);
        } catch (...) {
        }
    }
    TSysKit::KillProcess(id);
}

void ServerStack::Stop() {
    stopping_ = true;
    auto guarded = [](auto&& step) {
        try {
            step();
        } catch (...) {
        }
    };
    guarded([&] {
        if (SplashProcessId) {
            TSysKit::KillProcess(SplashProcessId);
        }
    });
    guarded([&] {
        if (BrowserProcessId) {
            // What the browser started is found by its session, also once its parent has gone.
            const TSysKit::TCardinalArray session = TSysKit::ListSessionMembers(BrowserProcessId);
            endWithDescendants(BrowserProcessId);
            for (const ProcessId id : session) {
                guarded([id] { TSysKit::KillProcess(id); });
            }
        }
    });
    guarded([&] {
        if (!BrowserAnnouncementSocket.isEmpty()) {
            QFile::remove(BrowserAnnouncementSocket);
        }
    });
    guarded([&] {
        if (ReportedBrowserProcessId) {
            endWithDescendants(ReportedBrowserProcessId);
        }
    });
    guarded([&] {
        // Both servers are asked to stop, side by side: the web server ends its workers and
        // removes its pid file (a killed server leaves it, and the next start logs an unclean
        // shutdown), the database server writes everything committed to its files.
        TSysKit::StopProcesses({{ApacheProcessId, WebServerStopLimit},
                                {MySqlProcessId, databaseState_ == DatabaseState::Starting ? StartingDatabaseStopLimit
                                                                                           : DatabaseStopLimit}});
        if (ApacheProcessId) {
            // Workers left over, also those forked while the parent went (a stop right after the
            // start), are the members of its session.
            constexpr int Passes = 3;
            for (int pass = 0; pass < Passes; ++pass) {
                for (const ProcessId id : TSysKit::ListSessionMembers(ApacheProcessId)) {
                    guarded([id] { TSysKit::KillProcess(id); });
                }
            }
        }
    });
}

} // namespace vantrel
