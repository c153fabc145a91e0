/*
 * Drives a TestWindow browser against the local test server and checks its layout, caption,
 * address history, keyboard handling, toolbar actions, page menu, script-driven closing and
 * favourites menu. Each GuiTest supplies stack, app and url(); a test builds a window on that
 * stack, shows it, navigates with load(), which is asserted to succeed, and then reads widgets
 * directly. State that follows an asynchronous page load is polled with WaitFor, and short qWait
 * pauses give events time to act where a test asserts that something did not happen.
 */
#include "gui_fixture.h"
#include "shell/flat_toolbar.h"
#include "shell/status_bar.h"
#include "test_paths.h"

#include "url_recorder.h"
#include <QComboBox>

#include <QDesktopServices>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QTimer>
#include <QToolButton>
#include <QWebEngineHistory>

using namespace vantrel;
using test::GuiTest;
using test::TestWindow;
using test::WaitFor;

namespace {

// Reads the address combo's items from top to bottom; as the history test shows, the newest
// address is item 0.
QStringList historyOf(const TestWindow& window) {
    QStringList items;
    for (int i = 0; i < window.cboAddress->count(); ++i) {
        items.append(window.cboAddress->itemText(i));
    }
    return items;
}

TEST_F(GuiTest, LayoutFollowsTheWindowWidth) {
    TestWindow window(stack);
    window.show();
    for (const bool brand : {false, true}) {
        // Shows every toolbar item, or only those before index 6, which narrows the toolbar from
        // 352 to 288 pixels.
        window.tlbToolbar->showItemsBefore(brand ? 6 : window.tlbToolbar->itemCount());
        for (const int width : {1000, 700, 380}) {
            window.resize(width, 500);
            QTest::qWait(50);
            // Called after the resize has been processed, so the layout is worked out for the new
            // width.
            window.FormResize();
            const int toolbarWidth = brand ? 288 : 352;
            // The toolbar starts right of the 16-pixel menu button, which itself starts 2 pixels
            // in; both stay 52 high at every width.
            EXPECT_EQ(window.tlbToolbar->geometry(), QRect(2 + 16, 0, toolbarWidth, 52));
            EXPECT_EQ(window.tlbMenu->geometry(), QRect(2, 0, 16, 52));
            const int pnl = window.pnlToolbar->width();
            EXPECT_EQ(pnl, window.CoolBar1->width());
            // The Go button is 51 by 26, sits 4 pixels from the panel's right edge and is centred
            // vertically at (52 - 26) / 2 = 13.
            EXPECT_EQ(window.tlbGo->geometry(), QRect(pnl - 51 - 4, (52 - 26) / 2, 51, 26));
            const int addressLeft = 18 + toolbarWidth + 8;
            EXPECT_EQ(window.cboAddress->x(), addressLeft);
            // The address box fills the gap from 8 past the toolbar to 4 before Go; when Go lies
            // left of that point its width is 0, not negative.
            EXPECT_EQ(window.cboAddress->width(), std::max(0, window.tlbGo->x() - addressLeft - 4)) << width;
            EXPECT_EQ(window.ProgressBar1->geometry(), window.StatusBar1->panelRect(1));
            EXPECT_EQ(window.StatusBar1->panelRect(1).width(), 200);
            EXPECT_EQ(window.StatusBar1->panelRect(2).width(), 60);
            // Status panels: 200 pixels for the progress bar, 60 for the last, and the first takes
            // the rest.
            EXPECT_EQ(window.StatusBar1->panelRect(0).width(), window.StatusBar1->width() - 260);
        }
    }
}

TEST_F(GuiTest, CaptionIsPageTitleAndApplicationTitle) {
    test::WriteAll(app.dir() + "/www/untitled.html", "<p>no title here</p>");
    TestWindow window(stack);
    window.show();
    ASSERT_TRUE(window.load(url("/windows.php")));
    // The caption is the page title, a dash, then the application title.
    EXPECT_EQ(window.windowTitle(), "Windows - Vantrel");
    // Spaces around the new title are trimmed, and a page without a title leaves the caption
    // starting with the dash.
    SetApplicationTitle("  My Product ");
    ASSERT_TRUE(window.load(url("/untitled.html")));
    EXPECT_EQ(window.windowTitle(), " - My Product");
}

TEST_F(GuiTest, HistoryKeepsTheNewest24AndSelectsInPlace) {
    TestWindow window(stack);
    window.show();
    // Thirty loads leave only the newest 24 addresses, n=30 down to n=7, newest first.
    for (int i = 1; i <= 30; ++i) {
        ASSERT_TRUE(window.load(url(QString("/long.php?n=%1").arg(i))));
    }
    QStringList expected;
    for (int i = 30; i > 6; --i) {
        expected.append(url(QString("/long.php?n=%1").arg(i)));
    }
    EXPECT_EQ(historyOf(window), expected);

    // Revisiting n=20 selects its existing entry at index 10 (30 minus 20) without moving or
    // duplicating it.
    ASSERT_TRUE(window.load(url("/long.php?n=20")));
    EXPECT_EQ(historyOf(window), expected); // revisited: selected where it stands
    EXPECT_EQ(window.cboAddress->currentIndex(), 10);

    // Spaces around a typed address are trimmed, addresses that differ only in case are kept as
    // separate entries, and the count stays capped at 24.
    ASSERT_TRUE(window.load("  " + url("/long.php?n=Case") + "  "));
    ASSERT_TRUE(window.load(url("/long.php?n=case")));
    EXPECT_EQ(window.cboAddress->itemText(0), url("/long.php?n=case"));
    EXPECT_EQ(window.cboAddress->itemText(1), url("/long.php?n=Case"));
    EXPECT_EQ(window.cboAddress->count(), 24);
    EXPECT_TRUE(window.btnBack->isEnabled());
    EXPECT_FALSE(window.btnForward->isEnabled());
}

TEST_F(GuiTest, AddressBoxKeysSelectWithoutNavigatingAndEnterGoes) {
    TestWindow window(stack);
    window.show();
    ASSERT_TRUE(window.load(url("/windows.php")));
    ASSERT_TRUE(window.load(url("/long.php")));
    QLineEdit* edit = window.cboAddress->lineEdit();
    edit->setFocus();
    // Clearing the selection before and after typing makes the arrow keys start with no current
    // item.
    window.cboAddress->setCurrentIndex(-1);
    window.cboAddress->setEditText("typed");
    window.cboAddress->setCurrentIndex(-1);
    QTest::keyClick(edit, Qt::Key_Right); // nothing selected: the first item
    EXPECT_EQ(window.cboAddress->currentIndex(), 0);
    EXPECT_EQ(window.cboAddress->currentText(), url("/long.php"));
    QTest::keyClick(edit, Qt::Key_Down);
    EXPECT_EQ(window.cboAddress->currentText(), url("/windows.php"));
    QTest::keyClick(edit, Qt::Key_Down); // the last item stays
    EXPECT_EQ(window.cboAddress->currentIndex(), 1);
    QTest::keyClick(edit, Qt::Key_Up);
    EXPECT_EQ(window.cboAddress->currentIndex(), 0);
    // Gives any navigation the arrow keys might have started time to begin before checking that
    // none did.
    QTest::qWait(300);
    EXPECT_EQ(window.WebBrowser1->url().toString(), url("/long.php")); // selecting did not navigate

    bool loaded = false;
    // Connected before Return is pressed, so the finished load cannot be missed.
    QObject::connect(window.WebBrowser1, &QWebEngineView::loadFinished, [&loaded] { loaded = true; });
    window.cboAddress->setEditText(url("/guestbook.php"));
    QTest::keyClick(edit, Qt::Key_Return);
    ASSERT_TRUE(WaitFor([&loaded] { return loaded; }));
    EXPECT_EQ(window.WebBrowser1->url().toString(), url("/guestbook.php"));
    // Emptying the text clears the selection.
    window.cboAddress->setEditText("");
    EXPECT_EQ(window.cboAddress->currentIndex(), -1);
}

TEST_F(GuiTest, BackspaceEditsTheAddressOrGoesBack) {
    TestWindow window(stack);
    window.show();
    ASSERT_TRUE(window.load(url("/windows.php")));
    ASSERT_TRUE(window.load(url("/long.php")));
    ASSERT_TRUE(test::Activate(&window));

    window.cboAddress->lineEdit()->setFocus();
    window.cboAddress->setEditText("abc");
    // With the address box focused, plain Backspace edits the text and the back action stays
    // disabled.
    QTest::keyClick(window.cboAddress->lineEdit(), Qt::Key_Backspace);
    EXPECT_EQ(window.cboAddress->currentText(), "ab");
    EXPECT_FALSE(window.actBack2->isEnabled());
    // Shift+Backspace in the box does not go back either; the page stays where it was.
    QTest::keyClick(window.cboAddress->lineEdit(), Qt::Key_Backspace, Qt::ShiftModifier);
    QTest::qWait(300);
    EXPECT_EQ(window.WebBrowser1->url().toString(), url("/long.php"));

    window.WebBrowser1->setFocus();
    // Once the page has focus the back action becomes enabled, and triggering it returns to the
    // previous page, which enables Forward.
    ASSERT_TRUE(WaitFor([&window] { return window.actBack2->isEnabled(); }));
    window.actBack2->trigger();
    ASSERT_TRUE(WaitFor([&] { return window.WebBrowser1->url().toString() == url("/windows.php"); }));
    EXPECT_TRUE(window.btnForward->isEnabled());
}

TEST_F(GuiTest, ShortcutsActInTheForegroundWindowOnly) {
    TestWindow first(stack);
    TestWindow second(stack);
    first.show();
    second.show();
    ASSERT_TRUE(first.load(url("/long.php")));
    ASSERT_TRUE(second.load(url("/long.php")));
    // Only the active window answers Alt+Home; after second reaches the root, the pause gives
    // first time to move if it wrongly would.
    ASSERT_TRUE(test::Activate(&second));
    QTest::keyClick(&second, Qt::Key_Home, Qt::AltModifier);
    ASSERT_TRUE(WaitFor([&] { return second.WebBrowser1->url().toString() == url("/"); }));
    QTest::qWait(300);
    EXPECT_EQ(first.WebBrowser1->url().toString(), url("/long.php"));
}

TEST_F(GuiTest, ToolbarButtonsRefreshStopAndGoHome) {
    TestWindow window(stack);
    window.show();
    window.btnRefresh->click(); // no page yet: nothing
    EXPECT_TRUE(window.WebBrowser1->url().isEmpty());
    ASSERT_TRUE(window.load(url("/guestbook.php")));
    // Stop is disabled once a load has finished.
    EXPECT_FALSE(window.actStop->isEnabled());

    bool started = false;
    QObject::connect(window.WebBrowser1, &QWebEngineView::loadStarted, [&started] { started = true; });
    // Refresh reloads the same address, seen through loadStarted.
    window.btnRefresh->click();
    ASSERT_TRUE(WaitFor([&started] { return started; }));
    EXPECT_EQ(window.WebBrowser1->url().toString(), url("/guestbook.php"));

    EXPECT_EQ(window.btnHome->toolTip(), ""); // the main window gives it the address at start
    // With no home address set, Home goes to the server root and the address box follows.
    window.btnHome->click();
    ASSERT_TRUE(WaitFor([&] { return window.WebBrowser1->url().toString() == url("/"); }));
    EXPECT_EQ(window.cboAddress->currentText(), url("/"));
    window.btnBack->click();
    ASSERT_TRUE(WaitFor([&] { return window.WebBrowser1->url().toString() == url("/guestbook.php"); }));
}

TEST_F(GuiTest, MenuKeyDropsThePageMenuUnlessTheBandBarIsHidden) {
    TestWindow window(stack);
    window.show();
    ASSERT_TRUE(window.load(url("/")));
    ASSERT_TRUE(test::Activate(&window));
    bool dropped = false;
    // Alt+M does not return while the menu is open, so a timer checks and closes it from inside
    // that loop.
    QTimer::singleShot(300, [&] {
        dropped = window.mnuMenu->isVisible();
        window.mnuMenu->close();
    });
    QTest::keyClick(&window, Qt::Key_M, Qt::AltModifier); // returns when the menu closes
    ASSERT_TRUE(WaitFor([&dropped] { return dropped; }, 3000));
    const QStringList items = [&window] {
        QStringList names;
        for (QAction* action : window.mnuMenu->actions()) {
            names.append(action->isSeparator() ? "-" : action->text());
        }
        return names;
    }();
    // Page menu items in order, with each separator shown as a dash.
    EXPECT_EQ(items, (QStringList{"Save &As...", "-", "Page Set&up...", "&Print...", "Print Pre&view...", "-",
                                  "&Find (on This Page)...", "-", "Sour&ce", "-", "Internet &Options...", "-",
                                  "Organize Favorites..."}));

    // With the band bar hidden Alt+M drops nothing; this timer only records, and the menu is
    // closed afterwards in case it did open.
    window.CoolBar1->hide();
    dropped = false;
    QTimer::singleShot(300, [&] { dropped = window.mnuMenu->isVisible(); });
    QTest::keyClick(&window, Qt::Key_M, Qt::AltModifier);
    QTest::qWait(500);
    EXPECT_FALSE(dropped);
    window.mnuMenu->close();
}

TEST_F(GuiTest, ScriptWindowCloseReachesTheWindow) {
    TestWindow window(stack);
    window.show();
    ASSERT_TRUE(window.load(url("/popup.php")));
    window.WebBrowser1->page()->runJavaScript("window.close()");
    // A script's window.close() reaches the window as one close request.
    EXPECT_TRUE(WaitFor([&window] { return window.closeRequests == 1; }));
}

// The main window's pages may close it on any page, not only on the first one loaded.
TEST_F(GuiTest, ScriptWindowCloseReachesTheMainWindowAfterNavigating) {
    TestWindow window(stack);
    // Enabled before any page loads; the close then comes from the second page loaded, not the
    // first.
    window.Page()->ForwardScriptCloses();
    window.show();
    ASSERT_TRUE(window.load(url("/index.php")));
    ASSERT_TRUE(window.load(url("/popup.php")));
    window.WebBrowser1->page()->runJavaScript("window.close()");
    EXPECT_TRUE(WaitFor([&window] { return window.closeRequests >= 1; }));
}

// Collects only the favourites items, that is every action after Organize Favorites, with
// separators as dashes.
QStringList menuTexts(QMenu* menu) {
    QStringList texts;
    bool afterOrganize = false;
    for (QAction* action : menu->actions()) {
        if (action->objectName() == "mnuMenu_OrganizeFavorites") {
            afterOrganize = true;
            continue;
        }
        if (afterOrganize) {
            texts.append(action->isSeparator() ? "-" : action->text());
        }
    }
    return texts;
}

TEST_F(GuiTest, FavoritesMenuItemsOpenFoldersAndAddresses) {
    const QString file = app.dir() + "/bin/Favorites.ini";
    // An empty DIRS section and one URL give two separators and the URL's name with its
    // accelerator.
    test::WriteAll(file, "[DIRS]\r\n[URLS]\r\n&Guest book=http://{localhost:port}/guestbook.php\r\n");
    TestWindow empty(stack);
    empty.BuildFavoritesMenu(file);
    EXPECT_EQ(menuTexts(empty.mnuMenu), (QStringList{"-", "-", "&Guest book"}));
    TestWindow none(stack);
    // A missing favourites file adds no items and leaves FavoritesFile empty.
    none.BuildFavoritesMenu(app.dir() + "/bin/missing.ini");
    EXPECT_TRUE(menuTexts(none.mnuMenu).isEmpty());
    EXPECT_EQ(none.FavoritesFile, "");

    // A folder path relative to the application folder; the click below shows it resolves against
    // that folder.
    const QString relative =
        QDir(QCoreApplication::applicationDirPath()).relativeFilePath(app.dir() + "/www");
    // {appdir}\.. uses a backslash, and the URL uses the placeholder in upper case with spaces
    // around the value.
    test::WriteAll(file, ("[DIRS]\r\nSite={appdir}\\..\r\nRelative=" + relative +
                          "\r\nMissing=/no/such\r\n"
                          "[URLS]\r\nGuests= http://{LOCALHOST:PORT}/guestbook.php \r\n")
                             .toUtf8());
    TestWindow window(stack);
    window.show();
    window.BuildFavoritesMenu(file);
    EXPECT_EQ(menuTexts(window.mnuMenu), (QStringList{"-", "Site", "Relative", "Missing", "-", "Guests"}));

    // Its opened list collects the file URLs that the folder clicks below open.
    test::UrlRecorder recorder("file");
    window.DirMenuItemClick("Site");
    window.DirMenuItemClick("Relative");
    window.DirMenuItemClick("Missing");
    // Missing does not appear because a folder that does not exist is not opened, and {appdir}\..
    // becomes the cleaned parent of the application folder.
    EXPECT_EQ(
        recorder.opened,
        (QList<QUrl>{QUrl::fromLocalFile(QDir::cleanPath(QCoreApplication::applicationDirPath() + "/..")),
                     QUrl::fromLocalFile(app.dir() + "/www")}));

    bool loaded = false;
    QObject::connect(window.WebBrowser1, &QWebEngineView::loadFinished, [&loaded] { loaded = true; });
    // {LOCALHOST:PORT} becomes the server address and the surrounding spaces are dropped before
    // the page loads.
    window.UrlMenuItemClick("Guests");
    ASSERT_TRUE(WaitFor([&loaded] { return loaded; }));
    EXPECT_EQ(window.WebBrowser1->url().toString(), url("/guestbook.php"));
    EXPECT_EQ(window.cboAddress->currentText(), url("/guestbook.php"));

    // The file gone: the items do nothing.
    QFile::remove(file);
    // With the file gone, neither a folder item nor opening the favourites file opens anything.
    recorder.opened.clear();
    window.DirMenuItemClick("Site");
    window.OpenFavoritesFile();
    EXPECT_TRUE(recorder.opened.isEmpty());
}

} // namespace
