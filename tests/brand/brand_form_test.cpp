/*
 * Drives the rebrand dialog as a user would: it fills TfrmBrand's Values, shows the dialog so the
 * boxes take those values, edits the boxes and clicks OK, then checks what the dialog wrote back
 * into Values. Each test sets Values before show(). OK asks for confirmation through a message
 * box, which the tests answer ahead with test::AnswerNextMessageBox. Only an Ok answer accepts the
 * dialog and copies the boxes back into Values.
 */
#include "texts_show_whole.h"
#include "brand/brand_form.h"
#include "config/directories.h"
#include "../shell/gui_fixture.h"
#include "shell/spin_edit.h"
#include "test_paths.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

using namespace vantrel;

namespace {

// Values as read from a stored brand file, mixing the spellings the dialog must accept: "0" and
// "1", "yes", and an empty fullscreen that the checks below expect to show as checked; ip "all"
// selects the second entry of cboIP.
BrandValues stored() {
    BrandValues values;
    values.title = "Old Title";
    values.toolbar = "0";
    values.statusbar = "1";
    values.trayicon = "yes";
    values.fullscreen = "";
    values.copyfilestoharddisk = "0";
    values.includemysql = "1";
    values.ip = "all";
    values.port = 8080;
    values.outputdir = "/home/someone/Documents/OutVTL";
    return values;
}

TEST(BrandDialog, ShowsTheStoredValues) {
    TfrmBrand dialog;
    dialog.Values = stored();
    dialog.Values.iconfile = "/no/such/icon.ico";
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Rebrand");
    // The places are the Part's, scaled as far as the font needs.
    EXPECT_GE(dialog.width(), 445);
    // The height must follow the width in the 445 by 344 ratio, within two pixels, so scaling
    // keeps the proportions.
    EXPECT_NEAR(dialog.width() * 344.0 / 445.0, dialog.height(), 2.0);
    EXPECT_EQ(dialog.edtTitle->text(), "Old Title");
    EXPECT_EQ(dialog.edtIcon->text(), "") << "a missing file shows as an empty box";
    EXPECT_FALSE(dialog.chkToolbar->isChecked());
    EXPECT_TRUE(dialog.chkStatusbar->isChecked());
    EXPECT_TRUE(dialog.chkTrayIcon->isChecked());
    EXPECT_TRUE(dialog.chkFullScreen->isChecked());
    EXPECT_EQ(dialog.cboIP->currentIndex(), 1);
    EXPECT_EQ(dialog.SpinEdit1->value(), 8080);
    EXPECT_FALSE(dialog.CheckBox1->isEnabled());
    // OK's rectangle at scale 1, multiplied by the actual scale factor derived from the dialog's
    // width.
    test::ExpectPlacedAt(dialog.btnOK, QRect(282, 312, 74, 23), dialog.width() / 445.0);
    dialog.Values.ip = "0.0.0.0";
    dialog.hide();
    dialog.show();
    EXPECT_EQ(dialog.cboIP->currentIndex(), 1);
}

// Every text shows whole with the desktop's font, at scale 1 and (run again with a font DPI of
// 144) 1.5.
TEST(BrandDialog, TextsShowWhole) {
    TfrmBrand dialog;
    dialog.Values = stored();
    dialog.show();
    test::ExpectTextsShowWhole(&dialog);
}

TEST(BrandDialog, GoTakesTheValuesBackAfterTheConfirmation) {
    // A picture beside the program, named by a relative path.
    QTemporaryDir pictures(TSysKit::AppDir() + "/pictures-XXXXXX");
    test::WriteAll(pictures.filePath("splash.png"), "picture");
    const QString relative = QFileInfo(pictures.path()).fileName() + "/splash.png";

    TfrmBrand dialog;
    dialog.Values = stored();
    dialog.Values.splashfilename = "/earlier/splash.png";
    dialog.show();
    ASSERT_TRUE(test::Activate(&dialog));
    dialog.edtTitle->setText("  New Title ");
    dialog.chkToolbar->setChecked(true);
    dialog.cboIP->setCurrentIndex(0);

    // The port box: typed numbers are brought into range, an emptied box undoes its edit.
    for (const auto& [typed, shown] : {std::pair{"0", "1"}, {"65536", "65535"}, {"", "65535"}, {"9000", "9000"}}) {
        // TypeAndLeave types into the spin box and then moves focus to the title box, where the
        // typed text is checked: "0" becomes 1, "65536" becomes 65535, an empty text returns to
        // the previous 65535, and "9000" stays.
        test::TypeAndLeave(dialog.SpinEdit1, typed, dialog.edtTitle);
        EXPECT_EQ(dialog.SpinEdit1->text(), shown) << "typed '" << typed << "'";
    }

    QString question;
    // The answer is queued before the click that raises the box; the question's text is captured
    // for the checks.
    test::AnswerNextMessageBox(QMessageBox::Cancel, &question);
    dialog.btnOK->click();
    // The question names the output folder, worded by the dialog's own ConfirmationText.
    EXPECT_EQ(question, TfrmBrand::ConfirmationText("/home/someone/Documents/OutVTL"));
    EXPECT_TRUE(question.startsWith("Your rebranded Vantrel will be saved to a default folder:\r\n/home/someone"));
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.Values.title, "Old Title");
    EXPECT_EQ(dialog.Values.port, 8080);

    test::AnswerNextMessageBox(QMessageBox::Ok);
    dialog.btnOK->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.Values.title, "New Title");
    EXPECT_EQ(dialog.Values.splashfilename, "/earlier/splash.png") << "an empty box keeps the earlier path";
    EXPECT_EQ(dialog.Values.toolbar, "1");
    // fullscreen was empty in the stored values and shown checked, so it comes back as "1".
    EXPECT_EQ(dialog.Values.fullscreen, "1");
    EXPECT_EQ(dialog.Values.ip, "127.0.0.1");
    EXPECT_EQ(dialog.Values.port, 9000);

    // Second round: a relative image path is stored as an absolute path under the program's
    // directory, and index 1 gives back "all".
    dialog.Values.ip = "127.0.0.1";
    dialog.show();
    dialog.edtImage->setText(relative);
    dialog.cboIP->setCurrentIndex(1);
    test::AnswerNextMessageBox(QMessageBox::Ok);
    dialog.btnOK->click();
    EXPECT_EQ(dialog.Values.splashfilename, pictures.filePath("splash.png"));
    EXPECT_EQ(dialog.Values.ip, "all");
}

} // namespace
