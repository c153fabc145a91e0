#include "gui_fixture.h"
#include "shell/page_commands.h"
#include "shell/status_bar.h"

#include <QDialogButtonBox>
#include <QInputDialog>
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

// Enter in Internet Options closes it: deleting takes a deliberate choice.
TEST_F(GuiTest, InternetOptionsDefaultsToClose) {
    TestWindow window(stack);
    window.show();
    QString defaultButton;
    test::AnswerNextDialog<QDialog>([&defaultButton](QDialog* dialog) {
        for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
            if (button->isDefault()) {
                defaultButton = button->text();
            }
        }
        dialog->reject();
    });
    TSysKit::WebInternetOptions(window.WebBrowser1);
    EXPECT_EQ(defaultButton, QDialogButtonBox(QDialogButtonBox::Close).button(QDialogButtonBox::Close)->text());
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
