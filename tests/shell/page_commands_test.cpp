#include "gui_fixture.h"
#include "shell/page_commands.h"
#include "shell/status_bar.h"
#include "test_paths.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include "shell/find_bar.h"

#include <QLabel>
#include <QLineEdit>

using namespace vantrel;
using test::GuiTest;
using test::TestWindow;
using test::WaitFor;

namespace {

TEST_F(GuiTest, PrintToAPdfFile) {
    QTemporaryDir dir;
    const QString pdf = dir.filePath("page.pdf");
    TestWindow window(stack);
    window.show();
    ASSERT_TRUE(window.load(url("/long.php")));
    QPrinter& printer = TSysKit::ProgramPrinter();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    test::AnswerNextDialog<QPrintDialog>([](QPrintDialog* dialog) { dialog->accept(); });
    window.actPrint->trigger();
    ASSERT_TRUE(WaitFor([&pdf] { return QFileInfo(pdf).size() > 1000; }));
    EXPECT_TRUE(test::ReadAll(pdf).startsWith("%PDF"));
}

// The find bar: Ctrl+F opens it, typing finds and counts, Enter and F3 go on, Shift+Enter goes
// back, a word that is not there says so, Esc closes it and the text stays for the next time.
TEST_F(GuiTest, FindBarFindsCountsAndKeepsItsText) {
    TestWindow window(stack);
    window.show();
    ASSERT_TRUE(window.load(url("/long.php")));
    ASSERT_TRUE(test::Activate(&window));
    window.Page()->runJavaScript("document.body.insertAdjacentHTML('beforeend', '<p>twice twice</p>')");
    QTest::keyClick(&window, Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(WaitFor([&] { return window.FindBar->isVisible() && window.FindBar->edtFind->hasFocus(); }));
    QTest::keyClicks(window.FindBar->edtFind, "twice");
    EXPECT_TRUE(WaitFor([&] { return window.FindBar->lblMatches->text() == "1 of 2"; }))
        << window.FindBar->lblMatches->text().toStdString();
    QTest::keyClick(window.FindBar->edtFind, Qt::Key_Return);
    EXPECT_TRUE(WaitFor([&] { return window.FindBar->lblMatches->text() == "2 of 2"; }));
    QTest::keyClick(window.FindBar->edtFind, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_TRUE(WaitFor([&] { return window.FindBar->lblMatches->text() == "1 of 2"; }));
    window.actFindNext->trigger();
    EXPECT_TRUE(WaitFor([&] { return window.FindBar->lblMatches->text() == "2 of 2"; }));

    window.FindBar->edtFind->clear();
    QTest::keyClicks(window.FindBar->edtFind, "nowhere-to-be-seen");
    EXPECT_TRUE(WaitFor([&] { return window.FindBar->lblMatches->text() == "Not found"; }));

    QTest::keyClick(window.FindBar->edtFind, Qt::Key_Escape);
    EXPECT_FALSE(window.FindBar->isVisible());
    window.actFind->trigger();
    EXPECT_EQ(window.FindBar->edtFind->text(), "nowhere-to-be-seen");
    EXPECT_EQ(window.FindBar->edtFind->selectedText(), "nowhere-to-be-seen");
}

TEST_F(GuiTest, SourceOpensTheSourceOfThePage) {
    TestWindow window(stack);
    window.show();
    const auto empty = QApplication::topLevelWidgets().size();
    TSysKit::WebViewSource(window.WebBrowser1); // no page yet: nothing
    EXPECT_EQ(QApplication::topLevelWidgets().size(), empty);
    ASSERT_TRUE(window.load(url("/windows.php")));
    const auto before = QApplication::topLevelWidgets().size();
    TSysKit::WebViewSource(window.WebBrowser1);
    QWebEngineView* source = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* view = qobject_cast<QWebEngineView*>(widget)) {
            source = view;
        }
    }
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(QApplication::topLevelWidgets().size(), before + 1);
    EXPECT_TRUE(WaitFor([&] { return source->url().toString() == "view-source:" + url("/windows.php"); }));
    source->close();
}

TEST_F(GuiTest, SaveAsWritesThePage) {
    QTemporaryDir dir;
    const QString target = dir.filePath("Windows.mhtml"); // the name it suggests: the page's title
    TestWindow window(stack);
    window.show();
    ASSERT_TRUE(window.load(url("/windows.php")));
    test::ChooseInNextFileDialog(target);
    TSysKit::WebSaveAs(window.WebBrowser1);
    ASSERT_TRUE(WaitFor([&] { return test::ReadAll(target).contains("Content-Location: " + url("/windows.php").toUtf8()); }))
        << QDir(dir.path()).entryList().join(' ').toStdString();
    // Complete: the parts in the same file (fetched with the page, so the site's key guards them).
    EXPECT_TRUE(test::ReadAll(target).contains("Content-Location: " + url("/style.css").toUtf8()));
}

TEST_F(GuiTest, DownloadsAskWhereToSaveAndShowInTheStatusBar) {
    QTemporaryDir dir;
    const QString target = dir.filePath("vantrel-sample.txt"); // the name the site gives it
    TestWindow window(stack);
    window.show();
    ASSERT_TRUE(window.load(url("/download.php")));
    test::ChooseInNextFileDialog(target);
    window.NavigateTo(url("/download.php?get=1"));
    ASSERT_TRUE(WaitFor([&target] { return test::ReadAll(target).contains("served by the web server"); }));
    EXPECT_TRUE(WaitFor([&window] { return window.StatusBar1->text(0).startsWith("Downloaded"); }));
}

TEST_F(GuiTest, ScriptErrorsShowAMessageUnlessSilent) {
    TestWindow window(stack);
    window.show();
    ASSERT_TRUE(window.load(url("/windows.php")));
    QString shown;
    window.Page()->setSilent(true);
    window.WebBrowser1->page()->runJavaScript("setTimeout(function () { undefinedFunction(); }, 0)");
    QTest::qWait(500);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    window.Page()->setSilent(false);
    test::AnswerNextDialog<QMessageBox>([&shown](QMessageBox* box) {
        shown = box->text();
        box->accept();
    });
    window.WebBrowser1->page()->runJavaScript("setTimeout(function () { undefinedFunction(); }, 0)");
    ASSERT_TRUE(WaitFor([&shown] { return !shown.isEmpty(); }));
    EXPECT_TRUE(shown.contains("undefinedFunction")) << shown.toStdString();
}

} // namespace
