#pragma once

#include "../server/server_stack.h"
#include "browser_window.h"

#include <memory>

class QTimer;

namespace vantrel {

class TTrayIconMan;

// The main window: owns the server stack and shows the local site.
class TfrmMain : public TBrowserWindow {
    Q_OBJECT
public:
    explicit TfrmMain(QWidget* parent = nullptr);
    // With the servers of that stack started before the window (ServerStack::BeginBeforeWindow).
    explicit TfrmMain(ServerStack stack, QWidget* parent = nullptr);
    ~TfrmMain() override;

    // The start-up: the server stack, then the site in the web view. False when the window is not
    // to be shown.
    bool FormCreate();
    // Lets the first page load before the window is first shown (the splash shows meanwhile), so that
    // the window appears with the site: that first showing holds the user-interface thread for a
    // moment (the web view's drawing surface is made), which would hold the page's loading back.
    // Waits at most FirstPageHeadStartMs, and not at all when the page has not been asked for yet.
    void GiveTheFirstPageAHeadStart();
    // The shutdown sequence: ends every process the program started, then the program itself.
    [[noreturn]] void FormDestroy();
    // FormDestroy with every error ignored.
    [[noreturn]] void ShutDown();

    // A rebranded copy: no Rebrand button, and a tray menu of five lines.
    void ShowAsRebrandedCopy();
    // The tray icon, added while a notification area is present; none when off.
    void SetTrayIcon(bool on);
    // Clicks on the tray icon do nothing while a modal dialog of this window is open.
    void EnableTrayIcon(bool enabled);
    void SetMainWindowVisible(bool show);
    // Shown as every start shows the window: maximised on the screen's free area.
    void ShowMaximizedOnScreen();
    void ToggleMainWindow();

    // Builds a rebranded copy for a CD, DVD or USB stick in OutVTL of the documents folder.
    void Rebrand();
    // Deletes optional server components: the Down Size dialog, then the down-size mode of this
    // executable once the program has ended.
    void mnuMenu_DownSizeClick();
    QAction* mnuMenu_DownSize = nullptr;
    // The tray menu's commands.
    void mnuTray_SettingsClick();
    void mnuTray_HelpClick();
    void mnuTray_EmailClick();
    void mnuTray_WebsiteClick();
    void mnuTray_AboutClick();

    std::unique_ptr<TTrayIconMan> TrayIcon;
    QMenu* mnuTray = nullptr;
    QAction* mnuTray_Show = nullptr;
    QAction* mnuTray_Settings = nullptr;
    QAction* mnuTray_Help = nullptr;
    QAction* mnuTray_Email = nullptr;
    QAction* mnuTray_Website = nullptr;
    QAction* mnuTray_About = nullptr;
    QAction* mnuTray_Exit = nullptr;

    bool ToolbarOption = true;
    bool StatusbarOption = true;
    bool TrayIconOption = false;
    bool StartupDone = false;

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void WebViewCloseRequested() override;

private:
    void createTrayMenu();
    // Brings the tray icon when a notification area appears after the start.
    void retryTrayIcon();
    // Makes the web engine's profile and the window's page, and starts the engine's page process
    // on a blank page, while the servers start; the site is loaded when the web server serves.
    void prepareEngine();
    void navigateHome();
    bool handOver();
    void applyOptions();
    void showStartError(const QString& text);

    ServerStack stack_;
    QTimer* tmrCloseSplash = nullptr;
    QTimer* tmrTrayRetry = nullptr;
    QTimer* tmrSupervise = nullptr;
    TWebPage* page_ = nullptr;
    bool homePending_ = false;
    bool homeAsked_ = false;
    bool pageLoaded_ = false;
    bool shownOnce_ = false;
};

} // namespace vantrel
