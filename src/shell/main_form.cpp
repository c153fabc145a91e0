#include "main_form.h"

#include "../config/directories.h"
#include "../config/errors.h"
#include "../config/file_ops.h"
#include "../config/ini_file.h"
#include "../config/start_trace.h"
#include "../server/external_browser.h"
#include "../server/one_time_entry.h"
#include "../server/process_control.h"
#include "../server/show_state.h"
#include "down_size_form.h"
#include "favorites.h"
#include "flat_toolbar.h"
#include "site_key_interceptor.h"
#include "site_policy.h"
#include "stable_origin_proxy.h"
#include "status_bar.h"
#include "tray_icon_man.h"
#include "web_page.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QEventLoop>
#include <QMenu>
#include <QMessageBox>
#include <QTimer>
#include <QToolButton>
#include <QWebEngineHistory>
#include <QWebEngineView>

namespace vantrel {

namespace {

// 6000 + hidden or minimised show commands: the relaunch of a hidden or minimised start.
bool isHiddenOrMinimisedStart(std::uint16_t state) {
    return state == 6000 || state == 6002 || state == 6006 || state == 6007;
}

// How long the window's first showing waits at most for the first page to load
// (GiveTheFirstPageAHeadStart); a slower page goes on loading in the shown window.
constexpr int FirstPageHeadStartMs = 500;

// How soon a server that ended is noticed, and, while the database server starts (the first page
// may wait for it), how soon it is seen to serve.
constexpr int SupervisePeriodMs = 50;
constexpr int DatabaseStartPollMs = 10;

} // namespace

TfrmMain::TfrmMain(QWidget* parent) : TfrmMain(ServerStack({}, [] { QCoreApplication::processEvents(); }), parent) {}

TfrmMain::TfrmMain(ServerStack stack, QWidget* parent)
    : TBrowserWindow(parent), stack_(std::move(stack)), tmrCloseSplash(new QTimer(this)),
      tmrSupervise(new QTimer(this)) {
    setObjectName(QStringLiteral("frmMain"));
    setWindowIcon(QApplication::windowIcon());
    // The splash stays until the first page has completely loaded.
    tmrCloseSplash->setInterval(1);
    connect(tmrCloseSplash, &QTimer::timeout, this, [this] {
        // The window is shown by then (the first page may load before it is, see
        // GiveTheFirstPageAHeadStart): no moment without either.
        if (pageLoaded_ && isVisible()) {
            tmrCloseSplash->stop();
            TSysKit::KillProcess(stack_.SplashProcessId);
            TSysKit::TraceStep("splash closed");
        }
    });
    createTrayMenu();
    // Offered by the installation itself, not by a rebranded copy.
    mnuMenu_DownSize = new QAction(QStringLiteral("Down Si&ze..."), this);
    mnuMenu_DownSize->setObjectName(QStringLiteral("mnuMenu_DownSize"));
    mnuMenu->insertAction(mnuMenu->actions().at(mnuMenu->actions().indexOf(mnuMenu_OrganizeFavorites) - 1),
                          mnuMenu_DownSize);
    connect(mnuMenu_DownSize, &QAction::triggered, this, &TfrmMain::mnuMenu_DownSizeClick);
    connect(btnBrand, &QToolButton::clicked, this, [this] {
        try {
            Rebrand();
        } catch (...) {
        }
    });
}

TfrmMain::~TfrmMain() = default;

// The splash stays on top of everything: it goes first, so that the message is seen.
void TfrmMain::showStartError(const QString& text) {
    stack_.EndSplash();
    QMessageBox::critical(isVisible() ? this : nullptr, ApplicationTitle(), text);
}

bool TfrmMain::FormCreate() {
    ServerStack::Report report;
    auto takeTitle = [this] {
        // The product's name, for the window and every message of the start.
        SetApplicationTitle(stack_.ApplicationTitle());
        setWindowTitle(ApplicationTitle());
    };
    try {
        // The servers were started before this window existed, or start now.
        report = stack_.Begin();
        if (report.outcome == ServerStack::Outcome::Serving) {
            takeTitle();
            // The web engine starts while the servers finish their start.
            prepareEngine();
            report = stack_.WaitForWebServer();
        }
    } catch (const Exception& error) {
        // Shown like any other unhandled error; the window comes up as far as it was prepared.
        if (!stack_.WorkFolder.isEmpty()) {
            takeTitle();
        }
        stack_.EndSplash();
        QMessageBox::critical(nullptr, QStringLiteral("Error"), error.message());
        return true;
    }
    switch (report.outcome) {
    case ServerStack::Outcome::AlreadyRunning:
        QMessageBox::critical(nullptr, QStringLiteral("Error"), report.message);
        TSysKit::KillSelf();
    case ServerStack::Outcome::NoFreePort:
    case ServerStack::Outcome::WebServerFailed:
        showStartError(report.message);
        ShutDown();
    case ServerStack::Outcome::Serving:
        break;
    }
    // The database server finishes its start beside the window, and a server that ends on its own
    // is started again; what fails is said once it is known.
    connect(tmrSupervise, &QTimer::timeout, this, [this] {
        for (const QString& message : stack_.Supervise()) {
            showStartError(message);
        }
        if (!stack_.DatabaseStarting()) {
            tmrSupervise->setInterval(SupervisePeriodMs);
            if (homePending_) {
                navigateHome();
            }
        }
    });
    tmrSupervise->start(stack_.DatabaseStarting() ? DatabaseStartPollMs : SupervisePeriodMs);
    return handOver();
}

// The site goes to this window: favorites, options, the home page, the start-up show state.
bool TfrmMain::handOver() {
    TWebPage* page = page_;
    // The windows reach the site at the configured port whatever port the server got (the site's
    // storage and its stored address stay valid); an external browser goes to the real port.
    const int sitePort = RouteSite(stack_.SitePort, stack_.WebPort);
    HomeUrl = QStringLiteral("http://127.0.0.1:%1").arg(sitePort);
    const BrowserChoice browser = ChooseBrowser(stack_.BinFolder, stack_.HomeUrl());
    // The windows show the site; an author who ships a front end of other sites may let them
    // load every address.
    CurrentSite() = {sitePort, TSysKit::AppDir(),
                     TSysKit::IniReadIfExists(browser.IniFile, QStringLiteral("Other"),
                                              QStringLiteral("AllowExternalPages")) == QLatin1String("1")};
    SendSiteKey(page->profile(), stack_.GuardedSiteKey(), sitePort);
    connect(page, &QWebEnginePage::loadFinished, this, [this, page] {
        if (pageLoaded_ || page->url() == QUrl(QStringLiteral("about:blank"))) {
            return;
        }
        TSysKit::TraceStep("first page loaded");
        pageLoaded_ = true;
        page->history()->clear(); // the blank page that started the engine is no step back
    });

    if (browser.IsExternal()) {
        // The hidden window loads the site too; the browser shows it. The program ends when the
        // browser has gone for good. A guarded site is entered through a one-time address, which
        // gives the browser the key's cookie.
        NavigateTo(HomeUrl);
        TOneTimeEntry entry(stack_.GuardedSiteKey(), stack_.HomeUrl());
        const bool guarded = !stack_.GuardedSiteKey().isEmpty() && !entry.Url().isEmpty();
        RunExternalBrowser(guarded ? ChooseBrowser(stack_.BinFolder, entry.Url()) : browser, stack_);
        ShutDown();
    }

    BuildFavoritesMenu(FavoritesFilePath());
    ScriptErrorsSilent = IsFlagOn(TSysKit::IniReadIfExists(browser.IniFile, QStringLiteral("Other"),
                                                           QStringLiteral("DisableJavaScriptErrorDialogs")));
    page->setSilent(ScriptErrorsSilent);
    applyOptions();

    cboAddress->setEditText(HomeUrl);
    // A site's first page may need its database: it is asked for once the database server serves
    // (or has failed, which its message says); the window does not wait for it.
    homePending_ = true;
    if (!stack_.DatabaseStarting()) {
        navigateHome();
    }
    if (IsFlagOn(stack_.Settings().ReadConfig(QStringLiteral("fullscreen")))) {
        EnterFullScreen();
    }

    bool showWindow = true;
    if (isHiddenOrMinimisedStart(TSysKit::StartupShowState())) {
        // The program starts in the tray only where there is one to reach it from; otherwise, as
        // without the tray option, the window starts minimised.
        if (TrayIconOption && TSysKit::ShellTrayIsPresent()) {
            showWindow = false;
        } else {
            setWindowState(windowState() | Qt::WindowMinimized);
        }
        TSysKit::KillProcess(stack_.SplashProcessId);
        stack_.SplashProcessId = 0;
    }
    if (TrayIconOption) {
        SetTrayIcon(true);
    }
    if (stack_.SplashProcessId && TSysKit::ProcessExists(stack_.SplashProcessId)) {
        tmrCloseSplash->start();
    }
    StartupDone = true;
    return showWindow;
}

void TfrmMain::GiveTheFirstPageAHeadStart() {
    if (!homeAsked_ || pageLoaded_) {
        return; // nothing under way: a first page that waits for its database does not hold the window
    }
    // What the servers' supervision has to say comes after the window, as before.
    tmrSupervise->stop();
    QEventLoop wait;
    connect(page_, &QWebEnginePage::loadFinished, &wait, &QEventLoop::quit);
    QTimer::singleShot(FirstPageHeadStartMs, &wait, &QEventLoop::quit);
    wait.exec();
    tmrSupervise->start();
}

void TfrmMain::navigateHome() {
    homePending_ = false;
    homeAsked_ = true;
    NavigateTo(HomeUrl);
    TSysKit::TraceStep("home page asked for");
}

void TfrmMain::prepareEngine() {
    if (page_) {
        return;
    }
    // A server on the configured port is reached directly; on another one, through the proxy
    // that keeps the configured address.
    if (stack_.WebPort != stack_.SitePort) {
        StartSiteProxy(stack_.SitePort);
    }
    QWebEngineProfile* profile = ProgramProfile(stack_.WorkFolder);
    TSysKit::TraceStep("web profile made");
    page_ = new TWebPage(profile, WebBrowser1);
    TSysKit::TraceStep("web engine started");
    page_->ForwardScriptCloses(); // a page's own "Exit" ends the program on any page
    AttachPage(page_);
    // The engine's page process starts now, and the site's page goes on in it.
    page_->load(QUrl(QStringLiteral("about:blank")));
}

void TfrmMain::applyOptions() {
    mnuTray_Settings->setEnabled(!TSysKit::IsCdRomDrive());
    if (IsFlagOn(stack_.Settings().ReadConfig(QStringLiteral("brand")))) {
        ShowAsRebrandedCopy();
    }
    btnHome->setToolTip(QStringLiteral("%1 (Alt+Home)").arg(HomeUrl));
    TrayIconOption = stack_.Settings().ConfigFlag(QStringLiteral("trayicon"));
    ToolbarOption = stack_.Settings().ConfigFlag(QStringLiteral("toolbar"));
    StatusbarOption = stack_.Settings().ConfigFlag(QStringLiteral("statusbar"));
    CoolBar1->setVisible(ToolbarOption);
    StatusBar1->setVisible(StatusbarOption);
}

void TfrmMain::ShowAsRebrandedCopy() {
    mnuMenu_DownSize->setVisible(false);
    tlbToolbar->showItemsBefore(6);
    tlbToolbar->autoSize();
    // The tray menu keeps Show/Hide, Change IP Address or Port, Exit and their separators.
    const QList<QAction*> items = mnuTray->actions();
    for (qsizetype i = 3; i <= items.size() - 3; ++i) {
        items[i]->setVisible(false);
    }
}

void TfrmMain::mnuMenu_DownSizeClick() {
    EnableTrayIcon(false);
    TfrmDownSize dialog(TSysKit::AppDir(), this);
    if (dialog.exec() == QDialog::Accepted) {
        TSysKit::RunProgram(TSysKit::ExePath(), QStringList{QStringLiteral("downsize")} + dialog.Flags(), {},
                            TSysKit::SW_SHOWNORMAL);
        ShutDown();
    }
    EnableTrayIcon(true);
}

void TfrmMain::FormDestroy() {
    tmrSupervise->stop();
    SetTrayIcon(false);
    if (isVisible()) {
        hide();
        QCoreApplication::processEvents();
    }
    stack_.Stop();
    EndPagesAndEngine();
    TSysKit::KillSelf();
}

void TfrmMain::ShutDown() {
    try {
        FormDestroy();
    } catch (...) {
        TSysKit::KillSelf();
    }
}

void TfrmMain::closeEvent(QCloseEvent* event) {
    event->accept();
    ShutDown();
}

void TfrmMain::WebViewCloseRequested() {
    ShutDown();
}

} // namespace vantrel
