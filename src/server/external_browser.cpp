#include "external_browser.h"

#include "../config/directories.h"
#include "../config/file_ops.h"
#include "../config/ini_file.h"
#include "browser_announcements.h"
#include "command_line.h"
#include "process_control.h"
#include "server_stack.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

namespace vantrel {
namespace {

constexpr std::uint16_t ShowMaximized = 3;

// A process of the named program runs, or what was started runs on: a launcher script that
// execs the real browser, or what it started (its session holds them, even after the launcher
// has gone).
bool browserRuns(const QString& exe, TSysKit::ProcessId started) {
    return !TSysKit::FindProcessesByPath(TSysKit::ExpandFromAppDir(exe)).isEmpty() ||
           !TSysKit::ListSessionMembers(started).isEmpty();
}

} // namespace

bool BrowserChoice::IsExternal() const {
    return !Exe.isEmpty() && TSysKit::FileExists(Exe);
}

BrowserChoice ChooseBrowser(const QString& binFolder, const QString& homeUrl) {
    BrowserChoice choice;
    choice.IniFile = binFolder + QStringLiteral("/Browser.ini");
    if (!TSysKit::FileExists(choice.IniFile)) {
        return choice;
    }
    const QString section = QStringLiteral("Browser");
    choice.Exe = TSysKit::IniReadIfExists(choice.IniFile, section, QStringLiteral("BrowserPath"))
                     .replace(QStringLiteral("{bin}"), binFolder, Qt::CaseInsensitive);
    choice.Params = TSysKit::IniReadIfExists(choice.IniFile, section, QStringLiteral("Parameters"))
                        .replace(QStringLiteral("{bin}"), binFolder, Qt::CaseInsensitive)
                        .replace(QStringLiteral("{url}"), homeUrl, Qt::CaseInsensitive);
    return choice;
}

void PumpSleep(int milliseconds) {
    QCoreApplication::processEvents();
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

void RunExternalBrowser(const BrowserChoice& browser, ServerStack& stack) {
    TBrowserAnnouncements announcements(browser.Exe, [&stack](TSysKit::ProcessId id) {
        // The id is taken with the process's start time: a later process that gets the same id
        // is never ended in its place.
        TSysKit::GuardAgainstReuse(id);
        stack.ReportedBrowserProcessId = id;
    });
    stack.BrowserAnnouncementSocket = TBrowserAnnouncements::SocketPath(browser.Exe);
    QCoreApplication::processEvents();
    stack.BrowserProcessId =
        TSysKit::RunProgram(browser.Exe, SplitCommandLine(browser.Params), {}, ShowMaximized);
    QCoreApplication::processEvents();

    QElapsedTimer waiting;
    waiting.start();
    while (!browserRuns(browser.Exe, stack.BrowserProcessId)) {
        if (waiting.elapsed() > std::chrono::milliseconds(BrowserAppearLimit).count()) {
            return; // it never showed up (its start failed, or it handed the site elsewhere)
        }
        PumpSleep(330);
    }
    PumpSleep(618);

    QTimer Timer1;
    Timer1.setSingleShot(true);
    QObject::connect(&Timer1, &QTimer::timeout, [&stack] { TSysKit::KillProcess(stack.SplashProcessId); });
    bool ok = false;
    const int splashTime =
        TSysKit::IniReadIfExists(browser.IniFile, QStringLiteral("Browser"), QStringLiteral("SplashTime"))
            .toInt(&ok, 10);
    if (ok && splashTime > 0) {
        Timer1.start(std::chrono::seconds(splashTime));
    } else {
        TSysKit::KillProcess(stack.SplashProcessId);
    }

    // Gone for good: absent at three looks at least a second apart. A browser that restarts
    // within a second keeps the program running.
    for (int pass = 0; pass < 3; ++pass) {
        PumpSleep(1000);
        while (browserRuns(browser.Exe, stack.BrowserProcessId)) {
            PumpSleep(618);
        }
    }
}

} // namespace vantrel
