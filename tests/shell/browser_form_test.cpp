#include "gui_fixture.h"
#include "shell/browser_form.h"
#include "shell/flat_toolbar.h"
#include "shell/status_bar.h"

#include <QComboBox>
#include <QFrame>
#include <QPointer>
#include <QPrintDialog>
#include <QProcess>
#include <QScreen>
#include <QToolButton>

using namespace vantrel;
using test::GuiTest;
using test::TestWindow;
using test::WaitFor;

namespace {

QList<TfrmBrowser*> secondaryWindows() {
    QList<TfrmBrowser*> windows;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* window = qobject_cast<TfrmBrowser*>(widget); window && window->isVisible()) {
            windows.append(window);
        }
    }
    return windows;
}

// Runs window.open in the page and waits for the window it makes to load its page.
TfrmBrowser* openFrom(QWebEngineView* view, const QString& script) {
    const auto before = secondaryWindows();
    view->page()->runJavaScript(script);
    TfrmBrowser* opened = nullptr;
    WaitFor([&] {
        for (TfrmBrowser* window : secondaryWindows()) {
            if (!before.contains(window)) {
                opened = window;
            }
        }
        return opened != nullptr;
    });
    if (opened) {
        // Loaded once the page's own title is in the caption.
        EXPECT_TRUE(WaitFor([opened] {
            return opened->WebBrowser1->url().path().endsWith(".php") && !opened->windowTitle().isEmpty() &&
                   !opened->windowTitle().startsWith(" - ");
        })) << script.toStdString();
    }
    return opened;
}

class BrowserFormTest : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        opener.show();
        ASSERT_TRUE(opener.load(url("/windows.php")));
    }
    void TearDown() override {
        for (TfrmBrowser* window : secondaryWindows()) {
            delete window;
        }
        GuiTest::TearDown();
    }
    TestWindow opener{stack};
};

TEST_F(BrowserFormTest, RequestedGeometryPlacesTheWindowAndSizesItsWebView) {
    TfrmBrowser* window =
        openFrom(opener.WebBrowser1, "window.open('/popup.php', 'p1', 'left=100,top=50,width=400,height=300')");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->pos(), QPoint(100, 50));
    EXPECT_TRUE(WaitFor([window] { return window->WebBrowser1->size() == QSize(400, 300); }, 3000))
        << window->WebBrowser1->width() << "x" << window->WebBrowser1->height();
    // Window features given: the bars not asked for are off.
    EXPECT_FALSE(window->CoolBar1->isVisible());
    EXPECT_FALSE(window->StatusBar1->isVisible());
    EXPECT_EQ(window->WebBrowser1->url().path(), "/popup.php");
}

// A popup that asks for a size but no place is centred on the screen.
TEST_F(BrowserFormTest, SizeWithoutAPlaceIsCentred) {
    TfrmBrowser* window = openFrom(opener.WebBrowser1, "window.open('/popup.php', 'p2', 'width=400,height=300')");
    ASSERT_NE(window, nullptr);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(window->pos(), QPoint((screen.width() - window->width()) / 2, (screen.height() - window->height()) / 2));
}

// A page that writes into a blank window it opened ("print this receipt"): the program keeps
// running (the engine crashed here when the window was sized), the text shows in a secondary
// window of the asked size, and the opener can still script it.
TEST_F(BrowserFormTest, BlankWindowWrittenByItsOpenerShowsTheText) {
    for (const char* features : {"", "width=300,height=200"}) {
        const auto before = secondaryWindows();
        opener.Page()->runJavaScript(QStringLiteral("var w = window.open('', '', '%1');"
                                                    " w.document.write('<title>Receipt</title><p id=r>Paid 12.50</p>');"
                                                    " w.document.close();")
                                         .arg(features));
        TfrmBrowser* window = nullptr;
        ASSERT_TRUE(WaitFor([&] {
            for (TfrmBrowser* candidate : secondaryWindows()) {
                window = before.contains(candidate) ? window : candidate;
            }
            return window != nullptr;
        })) << features;
        ASSERT_TRUE(WaitFor([window] { return window->windowTitle().startsWith("Receipt - "); })) << features;
        if (*features) {
            EXPECT_EQ(window->WebBrowser1->size(), QSize(300, 200));
        }
        window->resize(window->width() + 40, window->height() + 30);
        opener.Page()->runJavaScript("document.title = 'read ' + w.document.getElementById('r').textContent;"
                                     " w.document.getElementById('r').textContent = 'Changed by the opener';");
        EXPECT_TRUE(WaitFor([this] { return opener.WebBrowser1->title() == "read Paid 12.50"; })) << features;
        EXPECT_TRUE(WaitFor([window] {
            bool changed = false;
            window->WebBrowser1->page()->toPlainText([&changed](const QString& text) { changed = text.contains("Changed by the opener"); });
            QTest::qWait(100);
            return changed;
        })) << features;
        window->close();
    }
}

// Under a window manager the frame counts: the plain new window's 800 x 600 is the whole window,
// centred; a popup that asked for a size only is centred too.
class UnderAWindowManager : public BrowserFormTest {
protected:
    void SetUp() override {
        windowManager.start("openbox", {"--sm-disable"});
        ASSERT_TRUE(windowManager.waitForStarted());
        ASSERT_TRUE(WaitFor([] {
            QProcess xprop;
            xprop.start("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"});
            xprop.waitForFinished();
            return xprop.readAll().contains("window id");
        }));
        BrowserFormTest::SetUp();
    }
    void TearDown() override {
        BrowserFormTest::TearDown();
        windowManager.terminate();
        windowManager.waitForFinished();
    }
    QProcess windowManager;
};

TEST_F(UnderAWindowManager, WindowsAreCentredWithTheirFrame) {
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    TfrmBrowser* plain = openFrom(opener.WebBrowser1, "window.open('/index.php')");
    ASSERT_NE(plain, nullptr);
    EXPECT_TRUE(WaitFor([plain] { return plain->frameGeometry().size() == QSize(800, 600); }))
        << plain->frameGeometry().width() << " x " << plain->frameGeometry().height();
    EXPECT_GT(plain->height(), 0);
    EXPECT_LT(plain->height(), 600) << "the frame takes its part";
    EXPECT_EQ(plain->frameGeometry().topLeft(), QPoint((screen.width() - 800) / 2, (screen.height() - 600) / 2));

    TfrmBrowser* sized = openFrom(opener.WebBrowser1, "window.open('/popup.php', 'p3', 'width=400,height=300')");
    ASSERT_NE(sized, nullptr);
    EXPECT_EQ(sized->WebBrowser1->size(), QSize(400, 300));
    const QPoint centre = sized->frameGeometry().center();
    EXPECT_NEAR(centre.x(), screen.center().x(), 40);
    EXPECT_NEAR(centre.y(), screen.center().y(), 40);
}

// A page's window.print() opens the print dialog: in the main window, and in a receipt written into
// a blank popup, which has no menu to print from.
TEST_F(BrowserFormTest, APagesPrintOpensThePrintDialog) {
    int dialogs = 0;
    auto answer = [&dialogs] {
        test::AnswerNextDialog<QPrintDialog>([&dialogs](QPrintDialog* dialog) {
            ++dialogs;
            dialog->reject();
        });
    };
    answer();
    opener.Page()->runJavaScript("window.print()");
    ASSERT_TRUE(WaitFor([&dialogs] { return dialogs == 1; }));

    answer();
    opener.Page()->runJavaScript("var w = window.open('', '', 'width=300,height=200');"
                                 " w.document.write('<title>Receipt</title><p>Paid</p><script>window.print()</script>');"
                                 " w.document.close();");
    EXPECT_TRUE(WaitFor([&dialogs] { return dialogs == 2; }));
    QTest::qWait(500);
    EXPECT_EQ(dialogs, 2) << "one dialog for one print";
}

TEST_F(BrowserFormTest, PlainNewWindowIsCentredWithBothBars) {
    TfrmBrowser* window = openFrom(opener.WebBrowser1, "window.open('/index.php')");
    ASSERT_NE(window, nullptr);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(window->geometry(), QRect((screen.width() - 800) / 2, (screen.height() - 600) / 2, 800, 600));
    EXPECT_TRUE(window->CoolBar1->isVisible());
    EXPECT_TRUE(window->StatusBar1->isVisible());
    EXPECT_FALSE(window->btnBrand->isVisible());
    EXPECT_EQ(window->tlbToolbar->width(), 288);
    EXPECT_EQ(window->StatusBar1->panelRect(2).width(), 80);
    // The caption leaves the program's title alone.
    EXPECT_TRUE(WaitFor([window] { return window->windowTitle().endsWith(" - Vantrel"); }));
}

TEST_F(BrowserFormTest, WindowsOfSecondaryWindowsShareTheHomeAndCloseAlone) {
    opener.HomeUrl = url("/windows.php");
    TfrmBrowser* first = openFrom(opener.WebBrowser1, "window.open('/windows.php')");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->HomeUrl, opener.HomeUrl);
    EXPECT_EQ(first->btnHome->toolTip(), opener.HomeUrl + " (Alt+Home)");
    TfrmBrowser* second = openFrom(first->WebBrowser1, "window.open('/index.php', '_blank')");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->HomeUrl, opener.HomeUrl);

    // Alt+Home in the secondary window goes to its home address.
    ASSERT_TRUE(test::Activate(second));
    QTest::keyClick(second, Qt::Key_Home, Qt::AltModifier);
    EXPECT_TRUE(WaitFor([second] { return second->WebBrowser1->url().path() == "/windows.php"; }));

    // A script's window.close() closes only that window, which frees itself.
    QPointer<TfrmBrowser> closing = second;
    second->WebBrowser1->page()->runJavaScript("window.close()");
    EXPECT_TRUE(WaitFor([&closing] { return closing.isNull(); }));
    EXPECT_TRUE(first->isVisible());
    EXPECT_TRUE(opener.isVisible());
    EXPECT_EQ(opener.closeRequests, 0);
}

} // namespace
