#include "gui_fixture.h"
#include "shell/page_commands.h"
#include "shell/status_bar.h"
#include "test_paths.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QInputDialog>
#include <QPrintPreviewDialog>
#include <QProcess>
#include <QPrinter>
#include <QTemporaryDir>

using namespace vantrel;
using test::GuiTest;
using test::TestWindow;
using test::WaitFor;

namespace {

// Script dialogs carry the page's title, not an address; words typed into the address box are
// not loaded as an address.
TEST_F(GuiTest, ScriptDialogsAndWordsInTheAddressBox) {
    TestWindow window(stack);
    window.show();
    ASSERT_TRUE(window.load(url("/windows.php")));
    const QString title = window.WebBrowser1->title();
    ASSERT_FALSE(title.isEmpty());
    QString caption;
    test::AnswerNextDialog<QMessageBox>([&caption](QMessageBox* box) {
        caption = box->windowTitle();
        box->button(QMessageBox::Ok)->click();
    });
    window.Page()->runJavaScript("alert('hello')");
    ASSERT_TRUE(WaitFor([&] { return !caption.isEmpty(); }));
    EXPECT_EQ(caption, title);

    window.NavigateTo("hello world");
    QTest::qWait(300);
    EXPECT_EQ(window.StatusBar1->text(0), "\"hello world\" is not an address");
    EXPECT_EQ(window.WebBrowser1->url(), QUrl(url("/windows.php")));
}

// Refresh after a posted form asks first; a "No" sends nothing again, a "Yes" does.
TEST_F(GuiTest, RefreshAfterAPostAsksFirst) {
    test::WriteAll(app.dir() + "/www/posted.php",
                   "<?php if ($_SERVER['REQUEST_METHOD'] === 'POST') { file_put_contents(__DIR__ . '/posts', 'x', FILE_APPEND); }"
                   " echo '<title>Posted</title><form method=post><input name=a value=1></form>';");
    const QString posts = app.dir() + "/www/posts";
    TestWindow window(stack);
    window.show();
    ASSERT_TRUE(window.load(url("/posted.php")));
    bool loaded = false;
    QObject::connect(window.WebBrowser1, &QWebEngineView::loadFinished, [&loaded] { loaded = true; });
    window.Page()->runJavaScript("document.forms[0].submit()");
    ASSERT_TRUE(WaitFor([&] { return loaded && test::ReadAll(posts) == "x"; }));

    QString asked;
    test::AnswerNextDialog<QMessageBox>([&asked](QMessageBox* box) {
        asked = box->windowTitle();
        box->button(QMessageBox::No)->click();
    });
    window.actRefresh->trigger();
    EXPECT_EQ(asked, "Confirm Form Resubmission");
    QTest::qWait(500);
    EXPECT_EQ(test::ReadAll(posts), "x");

    test::AnswerNextMessageBox(QMessageBox::Yes);
    window.actRefresh->trigger();
    EXPECT_TRUE(WaitFor([&] { return test::ReadAll(posts) == "xx"; }));

    // A page loaded after it is a plain page again: refreshed without a question.
    ASSERT_TRUE(window.load(url("/posted.php")));
    loaded = false;
    window.actRefresh->trigger();
    EXPECT_TRUE(WaitFor([&] { return loaded; }));
    EXPECT_EQ(test::ReadAll(posts), "xx");
}

// The guarded site works in the window as before: a form posted to the guest book, a script's own
// request, and a file uploaded all carry the site's key.
TEST_F(GuiTest, TheGuardedSiteWorksInTheWindow) {
    test::WriteAll(app.dir() + "/www/upload.php",
                   "<?php echo '<title>', isset($_FILES['f']) ? 'got ' . $_FILES['f']['size'] : 'upload', '</title>';"
                   " echo '<form method=post enctype=multipart/form-data><input type=file name=f id=f></form>';");
    QTemporaryDir dir;
    const QString file = dir.filePath("sample.txt");
    test::WriteAll(file, "12345");
    TestWindow window(stack);
    window.show();
    ASSERT_TRUE(window.load(url("/guestbook.php")));
    window.Page()->runJavaScript("var f = document.forms[0]; f.name.value = 'Key'; f.message.value = 'Posted in the window';"
                                 " f.submit();");
    ASSERT_TRUE(WaitFor([&] {
        bool found = false;
        window.Page()->toHtml([&found](const QString& html) { found = html.contains("Posted in the window"); });
        QTest::qWait(100);
        return found;
    }));
    window.Page()->runJavaScript("fetch('/guestbook.php').then(function (r) { document.title = 'fetched ' + r.status; })");
    EXPECT_TRUE(WaitFor([&] { return window.WebBrowser1->title() == "fetched 200"; }));

    ASSERT_TRUE(window.load(url("/upload.php")));
    test::ChooseInNextFileDialog(file);
    // A file input opens its chooser only on a user's click; the click is made once the script's
    // answer is in, outside the engine's callback.
    QPoint at;
    window.Page()->runJavaScript("var r = document.getElementById('f').getBoundingClientRect(); [r.left + 5, r.top + 5]",
                                 [&at](const QVariant& answer) {
        const QVariantList xy = answer.toList();
        at = QPoint(xy.value(0).toInt(), xy.value(1).toInt());
    });
    ASSERT_TRUE(WaitFor([&] { return !at.isNull(); }));
    QWidget* target = window.WebBrowser1->focusProxy() ? window.WebBrowser1->focusProxy() : window.WebBrowser1;
    QTest::mouseClick(target, Qt::LeftButton, {}, at);
    ASSERT_TRUE(WaitFor([&] {
        bool chosen = false;
        window.Page()->runJavaScript("document.getElementById('f').files.length",
                                     [&chosen](const QVariant& n) { chosen = n.toInt() == 1; });
        QTest::qWait(100);
        return chosen;
    }));
    window.Page()->runJavaScript("document.forms[0].submit()");
    EXPECT_TRUE(WaitFor([&] { return window.WebBrowser1->title() == "got 5"; }));
}

// The preview draws its pages at the screen's resolution (at the printer's, a long page took more
// than a minute); printing keeps the printer's.
TEST_F(GuiTest, PrintPreviewDrawsAtTheScreensResolution) {
    TestWindow window(stack);
    window.show();
    ASSERT_TRUE(window.load(url("/long.php")));
    int previewResolution = 0;
    test::AnswerNextDialog<QPrintPreviewDialog>([&previewResolution](QPrintPreviewDialog* dialog) {
        QTest::qWait(1500); // the pages are drawn meanwhile
        previewResolution = dialog->printer()->resolution();
        dialog->reject();
    });
    TSysKit::WebPrintPreview(window.WebBrowser1);
    EXPECT_GT(previewResolution, 0);
    EXPECT_LE(previewResolution, 150);
    EXPECT_GE(TSysKit::ProgramPrinter().resolution(), 300);
}

// Enter in Internet Options closes it: deleting takes a deliberate choice.
TEST_F(GuiTest, InternetOptionsDefaultsToClose) {
    TestWindow window(stack);
    window.show();
    QString defaultButton;
    QString caption;
    test::AnswerNextDialog<QDialog>([&defaultButton, &caption](QDialog* dialog) {
        // The caption on screen is the dialog's own, with nothing appended.
        QProcess xdotool;
        xdotool.start("xdotool", {"getwindowname", QString::number(dialog->winId())});
        xdotool.waitForFinished();
        caption = QString::fromUtf8(xdotool.readAllStandardOutput()).trimmed();
        for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
            if (button->isDefault()) {
                defaultButton = button->text();
            }
        }
        dialog->reject();
    });
    TSysKit::WebInternetOptions(window.WebBrowser1);
    EXPECT_EQ(defaultButton, QDialogButtonBox(QDialogButtonBox::Close).button(QDialogButtonBox::Close)->text());
    EXPECT_EQ(caption, "Internet Options");
}

// Saving proposes the user's own folders, or the home folder where they are missing; never the
// program's folder.
TEST(UserFolder, TheUsersFolderOrHome) {
    QTemporaryDir home;
    const QByteArray saved = qgetenv("HOME");
    qputenv("HOME", QFile::encodeName(home.path()));
    EXPECT_EQ(UserFolder(QStandardPaths::DownloadLocation), home.path());
    QDir(home.path()).mkpath("Downloads");
    EXPECT_EQ(UserFolder(QStandardPaths::DownloadLocation), home.filePath("Downloads"));
    qputenv("HOME", saved);
}

} // namespace
