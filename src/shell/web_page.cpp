/*
 * Sets up the program's web engine and the pages of its browser windows. ProgramProfile makes one
 * shared profile on its first call, passing the site proxy's engine switches through an
 * environment variable only while that profile is made, and sends every download through
 * onDownloadRequested. That function hands addresses that IsTrustedAddress refuses to the
 * desktop's browser and reports progress through the TDownloads signal. TWebPage filters each
 * navigation by the same test, forwards a script's window.close() through a console marker, and
 * gives script dialogs the page's title. The profile's parent is qApp, so an application object
 * must exist before ProgramProfile runs.
 */
#include "web_page.h"

#include "../config/environment.h"
#include "../server/process_control.h"
#include "browser_window.h"
#include "site_policy.h"
#include "stable_origin_proxy.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPointer>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

#include <chrono>
#include <optional>
#include <thread>

namespace vantrel {
namespace {

// Untrusted addresses are cancelled before any dialog. An ordinary download asks the user for a
// path, while a save-page download keeps the directory and name the engine already set. Both
// connections use the download as their context, so they go when it goes. accept() comes last,
// once the path is final.
void onDownloadRequested(QWebEngineDownloadRequest* download) {
    if (!IsTrustedAddress(download->url(), CurrentSite())) {
        // Nothing from elsewhere is saved by the program: the user's browser fetches it.
        download->cancel();
        emit TDownloads::instance().statusText(OpenInUsersBrowser(download->url()));
        return;
    }
    if (!download->isSavePageDownload()) {
        // Starts from the directory and file name the engine proposes. An empty answer means the
        // user cancelled the dialog.
        const QString suggested = QDir(download->downloadDirectory()).filePath(download->downloadFileName());
        const QString path =
            QFileDialog::getSaveFileName(QApplication::activeWindow(), QStringLiteral("Save As"), suggested);
        if (path.isEmpty()) {
            download->cancel();
            return;
        }
        // The chosen path is split back into the two parts the request takes: its directory and
        // its file name.
        download->setDownloadDirectory(QFileInfo(path).path());
        download->setDownloadFileName(QFileInfo(path).fileName());
    }
    // The name is captured once, so every later status text uses the name that was chosen.
    const QString name = download->downloadFileName();
    QObject::connect(download, &QWebEngineDownloadRequest::receivedBytesChanged, download, [download, name] {
        // An unknown total (zero or less) gives a byte count instead of a percentage. For example,
        // 512 of 2048 bytes gives 512 * 100 / 2048 = 25%.
        const qint64 total = download->totalBytes();
        emit TDownloads::instance().statusText(
            total > 0
                ? QStringLiteral("Downloading %1: %2%").arg(name).arg(download->receivedBytes() * 100 / total)
                : QStringLiteral("Downloading %1: %2 bytes").arg(name).arg(download->receivedBytes()));
    });
    QObject::connect(download, &QWebEngineDownloadRequest::isFinishedChanged, download, [download, name] {
        QString text;
        // A finished download that neither completed nor was interrupted gets the cancelled text.
        switch (download->state()) {
        case QWebEngineDownloadRequest::DownloadCompleted:
            text = QStringLiteral("%1 %2")
                       .arg(download->isSavePageDownload() ? QStringLiteral("Saved") : QStringLiteral("Downloaded"),
                            QDir(download->downloadDirectory()).filePath(name));
            break;
        case QWebEngineDownloadRequest::DownloadInterrupted:
            // The reason may be asked for only once the download was interrupted.
            text = QStringLiteral("Download of %1 failed: %2").arg(name, download->interruptReasonString());
            break;
        default:
            text = QStringLiteral("Download of %1 cancelled").arg(name);
            break;
        }
        emit TDownloads::instance().statusText(text);
    });
    download->accept();
}

constexpr const char* EngineSwitchesVariable = "QTWEBENGINE_CHROMIUM_FLAGS";
// How long the engine may take to end before the process kills itself.
constexpr std::chrono::seconds EngineEndLimit{3};

// Made once by ProgramProfile, then deleted and reset to null by EndPagesAndEngine.
QWebEngineProfile* profile = nullptr;

} // namespace

// Returns the same profile on every call; workDir counts only on the first call.
QWebEngineProfile* ProgramProfile(const QString& workDir) {
    if (!profile) {
        // The engine reads its switches when its first profile is made; the variable that carries
        // them goes back to what it was, so that the programs the program starts never see them.
        const QByteArray proxySwitches = SiteProxy() ? SiteProxy()->EngineSwitches() : QByteArray();
        std::optional<TemporaryVariable> switches;
        if (!proxySwitches.isEmpty()) {
            switches.emplace(EngineSwitchesVariable, qgetenv(EngineSwitchesVariable) + ' ' + proxySwitches);
        }
        profile = new QWebEngineProfile(QStringLiteral("vantrel"), qApp);
        if (switches) {
            switches.reset();
            // SetInUse is called only when switches were actually passed to the engine.
            SiteProxy()->SetInUse();
        }
        profile->setPersistentStoragePath(workDir + QStringLiteral("/webengine"));
        profile->setCachePath(workDir + QStringLiteral("/webengine-cache"));
        // Forcing persistent cookies keeps session cookies on disk as well.
        profile->setPersistentCookiesPolicy(QWebEngineProfile::ForcePersistentCookies);
        profile->setDownloadPath(UserFolder(QStandardPaths::DownloadLocation));
        QObject::connect(profile, &QWebEngineProfile::downloadRequested, profile, onDownloadRequested);
    }
    return profile;
}

// The checks below must run before the QApplication exists. The graphics API and the XCB variable
// are read when it is made, and AA_ShareOpenGLContexts must be set before it too. withoutOpenGl
// lives until the function returns, past the construction.
QApplication* MakeApplication(int& argc, char** argv) {
    std::optional<TemporaryVariable> withoutOpenGl;
    // The switch matches only as a whole space-separated word; for example,
    // --disable-gpu-compositing does not match.
    if (qgetenv(EngineSwitchesVariable).split(' ').contains("--disable-gpu")) {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        // Read by the display's connection, which the application object makes.
        withoutOpenGl.emplace("QT_XCB_GL_INTEGRATION", "none");
    } else {
        // The engine's pictures pass between OpenGL contexts.
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    }
    return new QApplication(argc, argv);
}

void EndPagesAndEngine() {
    // Only the pages go: a window may be a dialog that lives on some caller's stack.
    QList<QPointer<QWebEnginePage>> pages;
    // Pages are collected first and deleted afterwards, so no child list changes while it is being
    // walked. The QPointer skips a page that an earlier deletion already took with it.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        for (QWebEnginePage* page : window->findChildren<QWebEnginePage*>()) {
            pages.append(page);
        }
    }
    for (const QPointer<QWebEnginePage>& page : pages) {
        delete page.data();
    }
    // The engine gets a few seconds to end: a process that hangs in it still ends.
    std::thread([] {
        // If the process has not ended within EngineEndLimit, this detached thread kills it.
        std::this_thread::sleep_for(EngineEndLimit);
        TSysKit::KillSelf();
    }).detach();
    // The profile goes after its pages and before the application object, which is its parent.
    delete profile;
    profile = nullptr;
    delete qApp;
}

// An empty location, or one that is not an existing directory, falls back to the home folder.
QString UserFolder(QStandardPaths::StandardLocation kind) {
    const QString folder = QStandardPaths::writableLocation(kind);
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QDir::homePath();
}

// The same address asked for again within 2000 ms opens nothing new, but the status text is
// returned every time. A different address, or a longer pause, opens it. The statics are shared by
// all callers, so only the last address is remembered.
QString OpenInUsersBrowser(const QUrl& url) {
    static QUrl last;
    static QElapsedTimer since;
    constexpr qint64 SameRequestMs = 2000;
    if (url != last || !since.isValid() || since.elapsed() > SameRequestMs) {
        QDesktopServices::openUrl(url);
        last = url;
        since.start();
    }
    return QStringLiteral("Opened in your browser: %1").arg(url.toDisplayString());
}

TWebPage::TWebPage(QWebEngineProfile* profile, QObject* parent) : QWebEnginePage(profile, parent) {}

// The flag lets exactly one main-frame data: navigation, the one setHtml causes, pass
// acceptNavigationRequest.
void TWebPage::LoadDocument(const QString& html, const QUrl& address) {
    loadsOwnDocument_ = true;
    setHtml(html, address);
}

bool TWebPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) {
    // The flag is cleared here, so a later data: address gets the full policy check.
    if (loadsOwnDocument_ && isMainFrame && url.scheme() == QLatin1String("data")) {
        loadsOwnDocument_ = false;
        return true;
    }
    if (IsTrustedAddress(url, CurrentSite())) {
        const bool accepted = QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
        // A reload keeps what the page was; a redirect after a post (the usual answer) is a plain
        // page again.
        if (accepted && isMainFrame && type != NavigationTypeReload) {
            // For example, posting a form sets this to true, a following link click sets it to
            // false, and a reload leaves it as it was.
            showsPostedForm_ = type == NavigationTypeFormSubmitted;
        }
        return accepted;
    }
    static const QStringList contentSchemes{QStringLiteral("http"),  QStringLiteral("https"),
                                            QStringLiteral("file"),  QStringLiteral("data"),
                                            QStringLiteral("ftp"),   QStringLiteral("blob"),
                                            QStringLiteral("about"), QStringLiteral("view-source"),
                                            QStringLiteral("filesystem")};
    // Only http and https main-frame navigations are opened outside. Other schemes are never
    // handed to the browser here.
    const bool web = url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https");
    // A frame inside a page of the site loads nothing from elsewhere, and opens nothing by itself.
    if (web && isMainFrame) {
        emit openedElsewhere(OpenInUsersBrowser(url));
    }
    // Mail, telephone and other such addresses go to the desktop's own programs, as the engine
    // hands them on; no content from elsewhere is shown.
    return !contentSchemes.contains(url.scheme()) && QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
}

namespace {

// The text the injected script logs. The console handler recognises it only by an exact match.
constexpr char CloseRequestMarker[] = "vantrel:close-window";

} // namespace

// The script runs at document creation, in the main world and the main frame only. It wraps
// window.close so that each call first logs the marker and then runs the engine's own close.
void TWebPage::ForwardScriptCloses() {
    QWebEngineScript forward;
    forward.setName(QStringLiteral("vantrel-close"));
    forward.setInjectionPoint(QWebEngineScript::DocumentCreation);
    forward.setWorldId(QWebEngineScript::MainWorld);
    forward.setRunsOnSubFrames(false);
    forward.setSourceCode(QStringLiteral("(function () {"
                                         "  var close = window.close;"
                                         "  window.close = function () {"
                                         "    console.debug('%1');"
                                         "    return close.apply(window, arguments);"
                                         "  };"
                                         "})();")
                              .arg(QLatin1String(CloseRequestMarker)));
    // The script goes into this page's own collection, so it applies to every later document this
    // page loads.
    scripts().insert(forward);
    forwardCloses_ = true;
}

void TWebPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int line,
                                        const QString& source) {
    // The marker counts as a close request only while forwarding is on; otherwise it is handled
    // like any other message.
    if (forwardCloses_ && message == QLatin1String(CloseRequestMarker)) {
        emit windowCloseRequested();
        return;
    }
    // A box appears only for an uncaught error at error level on a page that is not silent.
    // Warnings, logs and caught errors are dropped.
    if (silent_ || level != ErrorMessageLevel || !message.startsWith(QLatin1String("Uncaught"))) {
        return;
    }
    QWidget* owner = QApplication::activeWindow();
    QMessageBox::warning(owner, QStringLiteral("Script Error"),
                         QStringLiteral("An error has occurred in the script on this page.\n\n"
                                        "Line: %1\nError: %2\nURL: %3")
                             .arg(line)
                             .arg(message, source));
}

namespace {

// A title that is empty, or is just the page's address, falls back to the application's title.
QString dialogCaption(const QWebEnginePage* page) {
    return page->title().isEmpty() || page->title() == page->url().toString() ? ApplicationTitle() : page->title();
}

} // namespace

void TWebPage::javaScriptAlert(const QUrl&, const QString& message) {
    QMessageBox::information(QApplication::activeWindow(), dialogCaption(this), message);
}

bool TWebPage::javaScriptConfirm(const QUrl&, const QString& message) {
    return QMessageBox::question(QApplication::activeWindow(), dialogCaption(this), message,
                                 QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
}

// result is written only when the user pressed OK and the engine gave a place for it. The return
// value tells the script whether the prompt was answered.
bool TWebPage::javaScriptPrompt(const QUrl&, const QString& message, const QString& defaultValue, QString* result) {
    bool ok = false;
    const QString answer = QInputDialog::getText(QApplication::activeWindow(), dialogCaption(this), message,
                                                 QLineEdit::Normal, defaultValue, &ok);
    if (ok && result) {
        *result = answer;
    }
    return ok;
}

// A function-local static, made on first use and shared by every download and window.
TDownloads& TDownloads::instance() {
    static TDownloads downloads;
    return downloads;
}

} // namespace vantrel
