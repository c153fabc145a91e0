// The main window's tray icon and tray menu, and its showing and hiding.
#include "main_form.h"

#include "../splash/about_form.h"
#include "../splash/maker.h"
#include "program_icon.h"
#include "tray_icon_man.h"

#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QEvent>
#include <QMenu>
#include <QScreen>
#include <QTimer>
#include <QUrl>

namespace vantrel {

// The order of the entries is relied on by ShowAsRebrandedCopy, which hides indices 3 to size − 3:
// of the ten entries (Show 0, Separator0 1, Settings 2, Separator1 3, Help 4 to About 7,
// Separator2 8, Exit 9) it hides 3 to 7, leaving Show, Separator0, Settings, Separator2 and Exit.
// Adding or moving an entry changes which ones a rebranded copy keeps.
void TfrmMain::createTrayMenu() {
    mnuTray = new QMenu(this);
    mnuTray->setObjectName(QStringLiteral("mnuTray"));
    mnuTray->setSeparatorsCollapsible(false);
    auto item = [this](const char* name, const QString& caption, void (TfrmMain::*run)()) {
        QAction* action = mnuTray->addAction(caption);
        action->setObjectName(QLatin1String(name));
        // A null member pointer gives an entry with no command connected.
        if (run) {
            connect(action, &QAction::triggered, this, run);
        }
        return action;
    };
    auto separator = [this](const char* name) { mnuTray->addSeparator()->setObjectName(QLatin1String(name)); };
    mnuTray_Show = item("mnuTray_Show", QStringLiteral("&Show/Hide Main Window"), &TfrmMain::ToggleMainWindow);
    mnuTray->setDefaultAction(mnuTray_Show);
    separator("mnuTray_Separator0");
    mnuTray_Settings =
        item("mnuTray_Settings", QStringLiteral("&Change IP Address or Port..."), &TfrmMain::mnuTray_SettingsClick);
    separator("mnuTray_Separator1");
    mnuTray_Help = item("mnuTray_Help", QStringLiteral("&Help"), &TfrmMain::mnuTray_HelpClick);
    mnuTray_Email = item("mnuTray_Email", QStringLiteral("&Contact Us"), &TfrmMain::mnuTray_EmailClick);
    mnuTray_Website = item("mnuTray_Website", QStringLiteral("&Visit Website"), &TfrmMain::mnuTray_WebsiteClick);
    mnuTray_About = item("mnuTray_About", QStringLiteral("&About..."), &TfrmMain::mnuTray_AboutClick);
    separator("mnuTray_Separator2");
    // ShutDown does not return, so Exit ends the program from within the menu's signal.
    mnuTray_Exit = item("mnuTray_Exit", QStringLiteral("E&xit"), &TfrmMain::ShutDown);

    // A notification area may come after the program: it gets the icon then.
    tmrTrayRetry = new QTimer(this);
    // The timer only runs while the icon is wanted; SetTrayIcon starts and stops it.
    tmrTrayRetry->setInterval(500);
    connect(tmrTrayRetry, &QTimer::timeout, this, &TfrmMain::retryTrayIcon);
}

// Turning the icon on may be repeated safely: an icon is made only when none exists and a
// notification area is present, and the retry timer keeps trying until then. Turning it off stops
// the retries and destroys the icon.
void TfrmMain::SetTrayIcon(bool on) {
    if (on) {
        if (!TrayIcon && TSysKit::ShellTrayIsPresent()) {
            TrayIcon = std::make_unique<TTrayIconMan>();
            TrayIcon->AddIcon(QApplication::windowIcon(), ApplicationTitle(), [this] { ToggleMainWindow(); },
                              mnuTray, this);
        }
        if (!tmrTrayRetry->isActive()) {
            tmrTrayRetry->start();
        }
    } else {
        tmrTrayRetry->stop();
        TrayIcon.reset();
    }
}

// Retries do nothing until the start-up has finished and while the tray option is off.
void TfrmMain::retryTrayIcon() {
    if (StartupDone && TrayIconOption) {
        SetTrayIcon(true);
    }
}

void TfrmMain::EnableTrayIcon(bool enabled) {
    if (TrayIcon) {
        TrayIcon->SetEnabled(enabled);
    }
}

void TfrmMain::ShowMaximizedOnScreen() {
    // Without a window manager nothing maximises; the screen's free area is the same.
    if (const QScreen* place = screen()) {
        setGeometry(place->availableGeometry());
    }
    showMaximized();
    // SetMainWindowVisible uses this flag to give the first showing the maximised placement.
    shownOnce_ = true;
}

void TfrmMain::SetMainWindowVisible(bool show) {
    if (show) {
        if (isMinimized()) {
            // Only the minimised flag is cleared; maximised or full-screen state is kept.
            setWindowState(windowState() & ~Qt::WindowMinimized);
        }
        // A start in the tray shows the window for the first time here, as a start would.
        if (!shownOnce_) {
            ShowMaximizedOnScreen();
        } else {
            this->show();
        }
        raise();
        activateWindow();
        FormResize();
    } else {
        hide();
    }
}

void TfrmMain::ToggleMainWindow() {
    SetMainWindowVisible(!isVisible());
}

// Minimising hides the window into the tray, once there is an icon to bring it back with.
void TfrmMain::changeEvent(QEvent* event) {
    TBrowserWindow::changeEvent(event);
    // Hiding only once the start-up is done and an icon exists keeps the window from vanishing
    // with nothing to bring it back.
    if (event->type() == QEvent::WindowStateChange && StartupDone && TrayIconOption && TrayIcon &&
        isMinimized() && isVisible()) {
        // The hide is deferred to the event loop, so it runs after the state change has been
        // handled rather than inside it.
        QTimer::singleShot(0, this, [this] { SetMainWindowVisible(false); });
    }
}

void TfrmMain::mnuTray_HelpClick() {
    SetMainWindowVisible(true);
    cboAddress->setEditText(HomeUrl + QStringLiteral("/vantrel-help"));
    NavigateTo(cboAddress->currentText());
}

void TfrmMain::mnuTray_EmailClick() {
    QDesktopServices::openUrl(QUrl(QStringLiteral("mailto:") + Maker::ContactMail));
}

void TfrmMain::mnuTray_WebsiteClick() {
    SetMainWindowVisible(true);
    cboAddress->setEditText(Maker::Website);
    NavigateTo(cboAddress->currentText());
}

void TfrmMain::mnuTray_AboutClick() {
    // The tray icon is disabled while the modal About box is open; the inner block destroys the
    // dialog before the icon is enabled again.
    EnableTrayIcon(false);
    {
        TfrmVantrelAbout about(nullptr, ProgramIcon());
        about.Title = ApplicationTitle();
        about.Version = QStringLiteral("8.99");
        about.Year = QStringLiteral("2011");
        about.exec();
    }
    EnableTrayIcon(true);
}

} // namespace vantrel
