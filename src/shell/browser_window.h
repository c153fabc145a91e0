#pragma once

#include <QMainWindow>

#include <functional>

class QAction;
class QWebEngineNewWindowRequest;
class QComboBox;
class QFrame;
class QMenu;
class QProgressBar;
class QToolButton;
class QWebEngineView;

namespace vantrel {

class TFindBar;
class TFlatToolBar;
class TStatusBar;
class TWebPage;

// The program-wide application title: "Vantrel", or the configured title.
QString ApplicationTitle();
void SetApplicationTitle(const QString& title);

// What the main window and the secondary browser windows share: the band bar with the menu
// button, the toolbar, the address box and Go; the web view; the status bar with its progress bar;
// navigation, history, shortcuts, the page menu and the favorites.
class TBrowserWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit TBrowserWindow(QWidget* parent = nullptr);

    // Gives the web view a page of the program's profile, wired to this window.
    void AttachPage(TWebPage* page);
    TWebPage* Page() const;

    // Trims the address and loads it.
    void NavigateTo(const QString& address);
    // The layout of the band bar and the status bar; nothing while the window is hidden.
    void FormResize();
    void EnterFullScreen();
    // Appends the favorites of the file (bin/Favorites.ini beside the program) to the page menu and
    // keeps its path; nothing when the file does not exist.
    void BuildFavoritesMenu(const QString& file);
    // Whether the keyboard focus is in an edit control of this window (the address box and the
    // band bar around it, not the page).
    bool FocusInEditControl() const;

    QString HomeUrl;
    QString FavoritesFile;

    QFrame* CoolBar1 = nullptr;
    QWidget* pnlToolbar = nullptr;
    TFlatToolBar* tlbMenu = nullptr;
    QToolButton* btnMenu = nullptr;
    TFlatToolBar* tlbToolbar = nullptr;
    QToolButton* btnBack = nullptr;
    QToolButton* btnForward = nullptr;
    QToolButton* btnRefresh = nullptr;
    QToolButton* btnStop = nullptr;
    QToolButton* btnHome = nullptr;
    QToolButton* btnBrand = nullptr;
    QComboBox* cboAddress = nullptr;
    TFlatToolBar* tlbGo = nullptr;
    QToolButton* btnGo = nullptr;
    QWebEngineView* WebBrowser1 = nullptr;
    TFindBar* FindBar = nullptr;
    TStatusBar* StatusBar1 = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QMenu* mnuMenu = nullptr;
    QAction* mnuMenu_OrganizeFavorites = nullptr;

    QAction* actMenu = nullptr;
    QAction* actBack = nullptr;
    QAction* actBack2 = nullptr;
    QAction* actForward = nullptr;
    QAction* actForward2 = nullptr;
    QAction* actRefresh = nullptr;
    QAction* actRefresh2 = nullptr;
    QAction* actRefresh3 = nullptr;
    QAction* actStop = nullptr;
    QAction* actHome = nullptr;
    QAction* actPrint = nullptr;
    QAction* actFind = nullptr;
    QAction* actFindNext = nullptr;
    QAction* actFindPrevious = nullptr;

    static constexpr int HistoryLimit = 24;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // A page's script asked to close its window.
    virtual void WebViewCloseRequested() = 0;
    // The caption for a page title.
    virtual QString CaptionFor(const QString& pageTitle) const;
    // A page of this window opens a window: it gets a secondary browser window with this window's
    // home address and favorites.
    void WebBrowser1NewWindow2(QWebEngineNewWindowRequest& request);

    int StatusPanel2Width = 60;

private:
    void createBandBar();
    void createStatusBar();
    void createActions();
    void createPageMenu();
    QAction* addShortcut(const char* name, const QString& caption, const QKeySequence& key,
                         const std::function<void()>& run);
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool addressBoxKey(int key);
    // Backspace and Shift+Backspace navigate unless the focus is in an edit control.
    void updateEditKeys();

    void WebBrowser1TitleChange(const QString& title);
    void WebBrowser1ProgressChange(int progress);
    void updateCommandState();
    void updateHistory();
    void goBack();
    void goForward();
    void refresh();
    void stop();
    void goHome();

public:
    void DirMenuItemClick(const QString& caption);
    void UrlMenuItemClick(const QString& caption);
    void OpenFavoritesFile();
};

} // namespace vantrel
