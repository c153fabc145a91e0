/*
 * Builds the program's browser window and runs its controls. The constructor lays out the band
 * (menu button, navigation toolbar, address box, Go button), the web view, the find bar and the
 * status bar, then adds the keyboard actions and the page menu. AttachPage wires a page's signals
 * to the title, progress, history and button updates, and NavigateTo is the path by which typed,
 * favorite and home addresses reach the view. FormResize lays out the band and the status panels
 * again at each resize and show. The application title is one process-wide string used in every
 * window's caption.
 */
#include "browser_window.h"

#include "../config/file_ops.h"
#include "../config/ini_file.h"
#include "desktop_services.h"
#include "favorites.h"
#include "find_bar.h"
#include "flat_toolbar.h"
#include "page_commands.h"
#include "status_bar.h"
#include "toolbar_pictures.h"
#include "web_page.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QFileInfo>
#include <QFont>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QRegularExpression>
#include <QProgressBar>
#include <QScreen>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEngineHistory>
#include <QWebEngineView>

namespace vantrel {
namespace {

// A function-local static, so the title is set up on first use, free of static initialization
// order across files.
QString& applicationTitle() {
    static QString title = QStringLiteral("Vantrel");
    return title;
}

// Height of the band row; it is also added into the window's starting height.
constexpr int BandHeight = 52;
const QSize ToolButtonSize(56, 52);

} // namespace

QString ApplicationTitle() {
    return applicationTitle();
}

void SetApplicationTitle(const QString& title) {
    applicationTitle() = title;
}

TBrowserWindow::TBrowserWindow(QWidget* parent) : QMainWindow(parent) {
    setFont(QFont(QStringLiteral("DejaVu Sans"), 8));
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    createBandBar();
    WebBrowser1 = new QWebEngineView(central);
    WebBrowser1->setObjectName(QStringLiteral("WebBrowser1"));
    createStatusBar();
    FindBar = new TFindBar(WebBrowser1, central);
    layout->addWidget(CoolBar1);
    layout->addWidget(WebBrowser1, 1);
    layout->addWidget(FindBar);
    layout->addWidget(StatusBar1);
    setCentralWidget(central);
    // createPageMenu attaches the menu to btnMenu, so it must run after createBandBar; the action
    // lambdas reach FindBar and WebBrowser1 only when triggered.
    createActions();
    createPageMenu();
    // 632 x 453 is the web area; the band and status bar heights are added so that the area keeps
    // that size.
    resize(632, 453 + BandHeight + TStatusBar::Height);

    // Download status from the shared downloads object goes to the first status panel of every
    // window.
    connect(&TDownloads::instance(), &TDownloads::statusText, this,
            [this](const QString& text) { StatusBar1->setText(0, text); });
    // The Backspace shortcuts must not fire while the user is typing in the band, so every focus
    // change checks this again.
    connect(qApp, &QApplication::focusChanged, this, &TBrowserWindow::updateEditKeys);
}

void TBrowserWindow::createBandBar() {
    CoolBar1 = new QFrame(this);
    CoolBar1->setObjectName(QStringLiteral("CoolBar1"));
    CoolBar1->setFrameShape(QFrame::NoFrame);
    CoolBar1->setFixedHeight(BandHeight);
    pnlToolbar = new QWidget(CoolBar1);
    pnlToolbar->setObjectName(QStringLiteral("pnlToolbar"));

    // A 16-wide toolbar, as tall as the band, holding only the 9 x 46 menu picture.
    tlbMenu = new TFlatToolBar(QSize(16, BandHeight), pnlToolbar);
    btnMenu = tlbMenu->addButton(QStringLiteral("btnMenu"), {}, PictureIcon(Picture::Menu, 9, 46),
                                 QSize(9, 46), Qt::ToolButtonIconOnly);
    btnMenu->setToolTip(QStringLiteral("Click here to open menu (Alt+M)"));
    btnMenu->setPopupMode(QToolButton::InstantPopup);
    // Hides the drop-down arrow that Qt draws on a button with a menu, since the picture already
    // shows one.
    btnMenu->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0; }"));
    tlbMenu->autoSize();

    tlbToolbar = new TFlatToolBar(ToolButtonSize, pnlToolbar);
    QFont captions = tlbToolbar->font();
    captions.setPixelSize(10); // the captions fit the 56-pixel buttons
    tlbToolbar->setFont(captions);
    auto button = [this](const char* name, const char* caption, Picture picture, const char* hint) {
        QToolButton* b =
            tlbToolbar->addButton(QLatin1String(name), QLatin1String(caption), PictureIcon(picture, 32, 32),
                                  QSize(32, 32), Qt::ToolButtonTextUnderIcon);
        if (*hint) {
            b->setToolTip(QLatin1String(hint));
        }
        return b;
    };
    // Item order matters: separator, Back, Forward, Refresh, Stop and Home come first, so
    // TfrmBrowser's showItemsBefore(6) ends the toolbar at Home.
    tlbToolbar->addSeparator(8);
    btnBack = button("btnBack", "Back", Picture::Back, "Go back one page (Alt+Left Arrow)");
    btnForward =
        button("btnForward", "  Forward ", Picture::Forward, "Go forward one page (Alt+Right Arrow)");
    btnRefresh = button("btnRefresh", "Refresh", Picture::Refresh, "Reload current page (F5)");
    btnStop = button("btnStop", "Stop", Picture::Stop, "Stop loading this page (Esc)");
    btnHome = button("btnHome", "Home", Picture::Home, "");
    tlbToolbar->addSeparator(8);
    btnBrand = button("btnBrand", "Rebrand", Picture::Rebrand, "Click here to open the Rebrand Window");
    tlbToolbar->autoSize();
    // Both start disabled; updateCommandState enables them from the page's history.
    btnBack->setEnabled(false);
    btnForward->setEnabled(false);
    connect(btnBack, &QToolButton::clicked, this, &TBrowserWindow::goBack);
    connect(btnForward, &QToolButton::clicked, this, &TBrowserWindow::goForward);
    connect(btnRefresh, &QToolButton::clicked, this, &TBrowserWindow::refresh);
    connect(btnStop, &QToolButton::clicked, this, &TBrowserWindow::stop);
    connect(btnHome, &QToolButton::clicked, this, &TBrowserWindow::goHome);

    cboAddress = new QComboBox(pnlToolbar);
    cboAddress->setObjectName(QStringLiteral("cboAddress"));
    cboAddress->setEditable(true);
    // Typed text is not added to the list; updateHistory adds only addresses the view actually
    // reached.
    cboAddress->setInsertPolicy(QComboBox::NoInsert);
    // Without a completer, a history entry does not take over the text while the user types.
    cboAddress->setCompleter(nullptr);
    cboAddress->setMaxVisibleItems(8);
    cboAddress->setIconSize(QSize(16, 16));
    // Both the box and its line edit are filtered so that addressBoxKey handles the arrows and
    // Enter before the combo box does.
    cboAddress->installEventFilter(this);
    cboAddress->lineEdit()->installEventFilter(this);
    connect(cboAddress, &QComboBox::activated, this, [this] { NavigateTo(cboAddress->currentText()); });
    // Clearing the text also drops the current entry, so Down then selects the first entry in the
    // list.
    connect(cboAddress, &QComboBox::editTextChanged, this, [this](const QString& text) {
        if (text.isEmpty()) {
            cboAddress->setCurrentIndex(-1);
        }
    });

    // The Go button has its own 51 x 26 toolbar, which FormResize places at the band's right end.
    tlbGo = new TFlatToolBar(QSize(51, 26), pnlToolbar);
    btnGo = tlbGo->addButton(QStringLiteral("btnGo"), QStringLiteral("Go"), PictureIcon(Picture::Go, 20, 20),
                             QSize(20, 20), Qt::ToolButtonTextBesideIcon);
    btnGo->setToolTip(QStringLiteral("Go to the address in the Location Bar"));
    tlbGo->autoSize();
    connect(btnGo, &QToolButton::clicked, this, [this] { NavigateTo(cboAddress->currentText()); });
}

void TBrowserWindow::createStatusBar() {
    StatusBar1 = new TStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    ProgressBar1 = new QProgressBar(StatusBar1);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setTextVisible(false);
    ProgressBar1->hide();
    // Panel 1 holds the progress bar; it is lowered while no load is showing progress.
    StatusBar1->setPanelLowered(1, true);
}

QAction* TBrowserWindow::addShortcut(const char* name, const QString& caption, const QKeySequence& key,
                                     const std::function<void()>& run) {
    auto* action = new QAction(caption, this);
    action->setObjectName(QLatin1String(name));
    action->setShortcut(key);
    // Window shortcuts act only while this window is the active one.
    action->setShortcutContext(Qt::WindowShortcut);
    connect(action, &QAction::triggered, this, run);
    addAction(action);
    return action;
}

void TBrowserWindow::createActions() {
    actMenu =
        addShortcut("actMenu", QStringLiteral("Menu (Alt+M)"), QKeySequence(Qt::ALT | Qt::Key_M), [this] {
            // Alt+M does nothing while the band is hidden (in a popup or in full screen), since
            // the menu button cannot be seen there.
            if (CoolBar1->isVisible()) {
                btnMenu->showMenu();
            }
        });
    actBack = addShortcut("actBack", QStringLiteral("Back (Alt+Left)"), QKeySequence(Qt::ALT | Qt::Key_Left),
                          [this] { goBack(); });
    // updateEditKeys disables both Backspace shortcuts while focus is in the band, so the key
    // still deletes text there.
    actBack2 = addShortcut("actBack2", QStringLiteral("Back (BkSp)"), QKeySequence(Qt::Key_Backspace),
                           [this] { goBack(); });
    actForward = addShortcut("actForward", QStringLiteral("Forward (Alt+Right)"),
                             QKeySequence(Qt::ALT | Qt::Key_Right), [this] { goForward(); });
    actForward2 = addShortcut("actForward2", QStringLiteral("Forward (Shift+BkSp)"),
                              QKeySequence(Qt::SHIFT | Qt::Key_Backspace), [this] { goForward(); });
    actRefresh = addShortcut("actRefresh", QStringLiteral("Refresh (F5)"), QKeySequence(Qt::Key_F5),
                             [this] { refresh(); });
    actRefresh2 = addShortcut("actRefresh2", QStringLiteral("Refresh (Ctrl+R)"),
                              QKeySequence(Qt::CTRL | Qt::Key_R), [this] { refresh(); });
    actRefresh3 = addShortcut("actRefresh3", QStringLiteral("Refresh (Ctrl+F5)"),
                              QKeySequence(Qt::CTRL | Qt::Key_F5), [this] { refresh(); });
    actStop = addShortcut("actStop", QStringLiteral("Stop (Esc)"), QKeySequence(Qt::Key_Escape),
                          [this] { stop(); });
    // Enabled only while a page loads; AttachPage switches it on at loadStarted and off at
    // loadFinished.
    actStop->setEnabled(false);
    actHome = addShortcut("actHome", QStringLiteral("Home (Alt+Home)"), QKeySequence(Qt::ALT | Qt::Key_Home),
                          [this] { goHome(); });
    actPrint = addShortcut("actPrint", QStringLiteral("Print (Ctrl+P)"), QKeySequence(Qt::CTRL | Qt::Key_P),
                           [this] { TSysKit::WebPrint(WebBrowser1); });
    actFind = addShortcut("actFind", QStringLiteral("Find (Ctrl+F)"), QKeySequence(Qt::CTRL | Qt::Key_F),
                          [this] { FindBar->Open(); });
    actFindNext = addShortcut("actFindNext", QStringLiteral("Find Next (F3)"), QKeySequence(Qt::Key_F3),
                              [this] { FindBar->FindNext(false); });
    actFindPrevious = addShortcut("actFindPrevious", QStringLiteral("Find Previous (Shift+F3)"),
                                  QKeySequence(Qt::SHIFT | Qt::Key_F3), [this] { FindBar->FindNext(true); });
}

void TBrowserWindow::createPageMenu() {
    mnuMenu = new QMenu(this);
    mnuMenu->setObjectName(QStringLiteral("mnuMenu"));
    mnuMenu->setSeparatorsCollapsible(false);
    // Each item passes this window's web view to a page command that works on a view.
    auto item = [this](const char* name, const QString& caption, void (*command)(QWebEngineView*),
                       const QKeySequence& shown = {}) {
        QAction* action = mnuMenu->addAction(caption);
        action->setObjectName(QLatin1String(name));
        if (!shown.isEmpty()) {
            action->setShortcut(shown);
            action->setShortcutContext(Qt::WidgetShortcut); // shown only; the window's actions act
        }
        connect(action, &QAction::triggered, this, [this, command] { command(WebBrowser1); });
    };
    item("mnuMenu_SaveAs", QStringLiteral("Save &As..."), TSysKit::WebSaveAs);
    mnuMenu->addSeparator();
    item("mnuMenu_PageSetup", QStringLiteral("Page Set&up..."), TSysKit::WebPageSetup);
    item("mnuMenu_Print", QStringLiteral("&Print..."), TSysKit::WebPrint, QKeySequence(Qt::CTRL | Qt::Key_P));
    item("mnuMenu_PrintPreview", QStringLiteral("Print Pre&view..."), TSysKit::WebPrintPreview);
    mnuMenu->addSeparator();
    QAction* find = mnuMenu->addAction(QStringLiteral("&Find (on This Page)..."));
    find->setObjectName(QStringLiteral("mnuMenu_Find"));
    find->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    find->setShortcutContext(Qt::WidgetShortcut); // shown only; the window's action acts
    connect(find, &QAction::triggered, this, [this] { FindBar->Open(); });
    mnuMenu->addSeparator();
    item("mnuMenu_Source", QStringLiteral("Sour&ce"), TSysKit::WebViewSource);
    mnuMenu->addSeparator();
    item("mnuMenu_InternetOptions", QStringLiteral("Internet &Options..."), TSysKit::WebInternetOptions);
    // The favorites' column: a menu holds one column here, so a separator sets it apart.
    mnuMenu->addSeparator();
    mnuMenu_OrganizeFavorites = mnuMenu->addAction(QStringLiteral("Organize Favorites..."));
    mnuMenu_OrganizeFavorites->setObjectName(QStringLiteral("mnuMenu_OrganizeFavorites"));
    QFont bold = mnuMenu_OrganizeFavorites->font();
    bold.setBold(true);
    mnuMenu_OrganizeFavorites->setFont(bold);
    // The bold font and the default action mark Organize Favorites as the head of the favorites'
    // part, which BuildFavoritesMenu fills below it.
    mnuMenu->setDefaultAction(mnuMenu_OrganizeFavorites);
    connect(mnuMenu_OrganizeFavorites, &QAction::triggered, this, &TBrowserWindow::OpenFavoritesFile);
    btnMenu->setMenu(mnuMenu);
}

void TBrowserWindow::AttachPage(TWebPage* page) {
    WebBrowser1->setPage(page);
    connect(page, &QWebEnginePage::titleChanged, this, &TBrowserWindow::WebBrowser1TitleChange);
    connect(page, &QWebEnginePage::loadProgress, this, &TBrowserWindow::WebBrowser1ProgressChange);
    connect(page, &QWebEnginePage::linkHovered, this,
            [this](const QString& url) { StatusBar1->setText(0, url); });
    connect(page, &QWebEnginePage::loadStarted, this, [this] {
        actStop->setEnabled(true);
        updateCommandState();
    });
    connect(page, &QWebEnginePage::loadFinished, this, [this, page] {
        actStop->setEnabled(false);
        updateCommandState();
        // A page with the same title as the one before reports no title change.
        WebBrowser1TitleChange(page->title());
    });
    // Back and Forward are also updated on each address change, not only when a load starts or
    // ends.
    connect(page, &QWebEnginePage::urlChanged, this, &TBrowserWindow::updateCommandState);
    connect(page, &QWebEnginePage::windowCloseRequested, this, &TBrowserWindow::WebViewCloseRequested);
    // Requests for new windows go to WebBrowser1NewWindow2, which sends other sites to the user's
    // browser.
    connect(page, &QWebEnginePage::newWindowRequested, this, &TBrowserWindow::WebBrowser1NewWindow2);
    connect(page, &TWebPage::openedElsewhere, this, [this](const QString& text) { StatusBar1->setText(0, text); });
    connect(page, &QWebEnginePage::findTextFinished, FindBar, &TFindBar::ShowResult);
    // A page's window.print(), as the page menu's Print (a popup without bars has no menu).
    connect(page, &QWebEnginePage::printRequested, this, [this] { TSysKit::WebPrint(WebBrowser1); });
}

TWebPage* TBrowserWindow::Page() const {
    // Null while the view still has its default page rather than a TWebPage; refresh checks for
    // this.
    return qobject_cast<TWebPage*>(WebBrowser1->page());
}

void TBrowserWindow::NavigateTo(const QString& address) {
    const QString text = address.trimmed();
    const QUrl url = QUrl::fromUserInput(text);
    // Words are not an address: said so, instead of a blank page.
    if (text.isEmpty() || !url.isValid() || text.contains(QRegularExpression(QStringLiteral("\\s")))) {
        StatusBar1->setText(0, QStringLiteral("\"%1\" is not an address").arg(text));
        return;
    }
    WebBrowser1->load(url);
}

void TBrowserWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    FormResize();
}

void TBrowserWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // FormResize does nothing while the window is hidden, so the call at show time applies any
    // size that was set before it was shown.
    FormResize();
}

// Lays out the band from left to right: the menu at x 2, the toolbar after it, Go 4 px from the
// right edge, and the address box in between with margins of 8 and 4 px. For example a 600-wide
// panel, a toolbar ending at x 300 and a 51-wide Go give Go at x 545 and a box at x 308 that is
// 233 wide.
void TBrowserWindow::FormResize() {
    if (!isVisible()) {
        return;
    }
    tlbMenu->move(2, 0);
    tlbToolbar->move(tlbMenu->x() + tlbMenu->width(), 0);
    tlbToolbar->autoSize();
    // The panel takes the band's full width and the toolbar's height, so the vertical centring
    // below is within the toolbar row.
    pnlToolbar->setGeometry(0, 0, CoolBar1->contentsRect().width(), tlbToolbar->height());
    tlbGo->move(pnlToolbar->width() - tlbGo->width() - 4, (pnlToolbar->height() - tlbGo->height()) / 2);
    const int addressLeft = tlbToolbar->x() + tlbToolbar->width() + 8;
    const int addressHeight = cboAddress->sizeHint().height();
    // The formula has no lower bound; a widget cannot be narrower than nothing.
    cboAddress->setGeometry(addressLeft, (pnlToolbar->height() - addressHeight) / 2,
                            std::max(0, tlbGo->x() - addressLeft - 4), addressHeight);
    const int statusWidth = StatusBar1->contentsRect().width();
    // Panel 0 takes what panels 1 and 2 leave: a 700-wide bar with panel 2 at 80 gives widths of
    // 420, 200 and 80.
    StatusBar1->setPanelWidths(statusWidth - 200 - StatusPanel2Width, 200, StatusPanel2Width);
    // The progress bar covers panel 1 exactly, so it is placed after the widths are set.
    ProgressBar1->setGeometry(StatusBar1->panelRect(1));
    for (QWidget* widget : {static_cast<QWidget*>(tlbMenu), static_cast<QWidget*>(tlbToolbar),
                            static_cast<QWidget*>(cboAddress), static_cast<QWidget*>(tlbGo), pnlToolbar,
                            static_cast<QWidget*>(CoolBar1)}) {
        widget->update();
    }
}

void TBrowserWindow::EnterFullScreen() {
    // The frameless flag marks full screen, so a second call returns at once.
    if (windowFlags() & Qt::FramelessWindowHint) {
        return;
    }
    CoolBar1->hide();
    StatusBar1->hide();
    setWindowFlag(Qt::FramelessWindowHint, true);
    setWindowState(Qt::WindowMaximized);
    if (const QScreen* screen = this->screen()) {
        // After maximizing, the window takes the whole screen's geometry, including the area the
        // taskbar uses.
        setGeometry(screen->geometry());
    }
}

QString TBrowserWindow::CaptionFor(const QString& pageTitle) const {
    // With the default title, "Login" gives "Login - Vantrel" and an empty title gives " -
    // Vantrel".
    return QStringLiteral("%1 - %2").arg(pageTitle, ApplicationTitle().trimmed());
}

void TBrowserWindow::WebBrowser1TitleChange(const QString& title) {
    // The web view names an untitled page by its address; such a page has no title of its own.
    const QUrl location = WebBrowser1->url();
    const bool untitled = title == location.toString() ||
                          title == location.toString(QUrl::RemoveScheme).mid(2) ||
                          title == location.toDisplayString();
    setWindowTitle(CaptionFor(untitled ? QString() : title));
    // Each title change also records the address in the address list, and loadFinished calls this
    // again, so an unchanged title still records it.
    updateHistory();
}

void TBrowserWindow::updateHistory() {
    const QString location = WebBrowser1->url().toString().trimmed();
    if (location.isEmpty()) {
        return;
    }
    int index = -1;
    // An exact text search; an address that is already in the list is selected where it is, not
    // moved to the top.
    for (int i = 0; i < cboAddress->count(); ++i) {
        if (cboAddress->itemText(i) == location) {
            index = i;
            break;
        }
    }
    if (index < 0) {
        // New addresses go to the top; once there are more than HistoryLimit, the last and oldest
        // entry is dropped.
        cboAddress->insertItem(0, PictureIcon(Picture::Address, 16, 16), location);
        index = 0;
        if (cboAddress->count() > HistoryLimit) {
            cboAddress->removeItem(cboAddress->count() - 1);
        }
    }
    cboAddress->setCurrentIndex(index);
}

void TBrowserWindow::WebBrowser1ProgressChange(int progress) {
    // Values of 0 or 100 mean no load is in progress, so the bar is hidden and panel 1 lowered; 40
    // shows the bar at 40%.
    const bool showing = progress > 0 && progress < 100;
    StatusBar1->setPanelLowered(1, !showing);
    ProgressBar1->setVisible(showing);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(std::max(progress, 0));
}

void TBrowserWindow::updateCommandState() {
    QWebEngineHistory* history = WebBrowser1->history();
    btnBack->setEnabled(history->canGoBack());
    btnForward->setEnabled(history->canGoForward());
}

void TBrowserWindow::goBack() {
    WebBrowser1->back();
}

void TBrowserWindow::goForward() {
    WebBrowser1->forward();
}

void TBrowserWindow::refresh() {
    if (WebBrowser1->url().isEmpty()) {
        return;
    }
    // As browsers do: a posted form is not sent again without asking.
    if (Page() && Page()->ShowsPostedForm() &&
        QMessageBox::question(this, QStringLiteral("Confirm Form Resubmission"),
                              QStringLiteral("The page that you're looking for used information that you entered. "
                                             "Returning to that page might cause any action you took to be "
                                             "repeated. Do you want to continue?")) != QMessageBox::Yes) {
        return;
    }
    WebBrowser1->reload();
}

void TBrowserWindow::stop() {
    WebBrowser1->stop();
}

void TBrowserWindow::goHome() {
    // The home address goes through the edit text, so it is checked like a typed address and shows
    // in the box.
    cboAddress->setEditText(HomeUrl);
    NavigateTo(cboAddress->currentText());
}

void TBrowserWindow::updateEditKeys() {
    // While focus is in the band, Backspace and Shift+Backspace act as editing keys instead of
    // history keys.
    const bool editing = FocusInEditControl();
    actBack2->setEnabled(!editing);
    actForward2->setEnabled(!editing);
}

bool TBrowserWindow::FocusInEditControl() const {
    const QWidget* focus = QApplication::focusWidget();
    return focus && (focus == CoolBar1 || CoolBar1->isAncestorOf(focus));
}

bool TBrowserWindow::eventFilter(QObject* watched, QEvent* event) {
    // Both the combo box and its line edit are watched, since key presses reach whichever one has
    // focus.
    if ((watched == cboAddress || watched == cboAddress->lineEdit()) && event->type() == QEvent::KeyPress &&
        addressBoxKey(static_cast<QKeyEvent*>(event)->key())) {
        // A consumed key stops here, so the combo box does not open its list or change its entry
        // by itself.
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

// The address box's own keys; true when the key is consumed.
bool TBrowserWindow::addressBoxKey(int key) {
    const int index = cboAddress->currentIndex();
    if (key == Qt::Key_Up || key == Qt::Key_Left) {
        if (index > 0) {
            cboAddress->setCurrentIndex(index - 1);
            return true;
        }
        // Up and Left move toward the top, where new addresses are inserted; at the first entry
        // Left is passed on so the text cursor still moves, while Up is swallowed.
        return key == Qt::Key_Up; // the list does not wrap or drop down
    }
    if (key == Qt::Key_Down || key == Qt::Key_Right) {
        // At the last entry, for example index 2 of 3, Right is passed on to the line edit, while
        // Down is swallowed.
        if (index < cboAddress->count() - 1) {
            cboAddress->setCurrentIndex(index + 1);
            return true;
        }
        return key == Qt::Key_Down;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // Enter goes to the text in the box, whichever entry is selected.
        NavigateTo(cboAddress->currentText());
        return true;
    }
    return false;
}

void TBrowserWindow::BuildFavoritesMenu(const QString& file) {
    // The canonical path is stored, so later reads use the resolved file; a missing file leaves
    // FavoritesFile empty.
    FavoritesFile = TSysKit::FileExists(file) ? QFileInfo(file).canonicalFilePath() : QString();
    AppendFavorites(
        mnuMenu, FavoritesFile, [this](const QString& caption) { DirMenuItemClick(caption); },
        [this](const QString& caption) { UrlMenuItemClick(caption); });
}

void TBrowserWindow::DirMenuItemClick(const QString& caption) {
    // The file is checked again at each click, since it may have been removed after the menu was
    // built.
    if (!TSysKit::FileExists(FavoritesFile)) {
        return;
    }
    const QString folder =
        ExpandFolderFavorite(TSysKit::IniRead(FavoritesFile, QStringLiteral("DIRS"), caption.trimmed()));
    if (TSysKit::DirectoryExists(folder)) {
        TSysKit::OpenFolderInExplorer(folder);
    }
}

void TBrowserWindow::UrlMenuItemClick(const QString& caption) {
    if (!TSysKit::FileExists(FavoritesFile)) {
        return;
    }
    const QString value = TSysKit::IniRead(FavoritesFile, QStringLiteral("URLS"), caption.trimmed());
    cboAddress->setEditText(ExpandAddressFavorite(value, HomeUrl.mid(7)));
    NavigateTo(cboAddress->currentText());
}

void TBrowserWindow::OpenFavoritesFile() {
    if (TSysKit::FileExists(FavoritesFile)) {
        // The favorites file opens in the desktop's default handler for its type, where the user
        // edits it outside the program.
        QDesktopServices::openUrl(QUrl::fromLocalFile(FavoritesFile));
    }
}

} // namespace vantrel
