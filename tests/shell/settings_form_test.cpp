#include "gui_fixture.h"
#include "shell/settings_form.h"
#include "shell/spin_edit.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace vantrel;

namespace {

TEST(SettingsDialog, OpensWithOkDisabledAndAnyChangeAllowsIt) {
    TfrmSettings dialog;
    dialog.IP = "127.0.0.1";
    dialog.Port = 8080;
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(dialog.windowTitle(), "Change IP Address or Port");
    EXPECT_EQ(dialog.cboIP->currentIndex(), 0);
    EXPECT_EQ(dialog.SpinEdit1->value(), 8080);
    EXPECT_FALSE(dialog.btnOK->isEnabled());
    dialog.SpinEdit1->setValue(8081);
    dialog.SpinEdit1->setValue(8080);
    EXPECT_TRUE(dialog.btnOK->isEnabled()) << "a change back still allows OK";
}

TEST(SettingsDialog, PortBoxRules) {
    TfrmSettings dialog;
    dialog.IP = "all";
    dialog.Port = 99999; // brought to the nearest bound
    dialog.show();
    ASSERT_TRUE(test::Activate(&dialog)); // focus moves only inside the active window
    EXPECT_EQ(dialog.cboIP->currentIndex(), 1);
    EXPECT_EQ(dialog.SpinEdit1->value(), 65535);
    const struct {
        const char* typed;
        const char* shown;
    } cases[] = {{"70000", "65535"}, {"0", "1"}, {"65536", "65535"}, {"", "65535"}, {"8088", "8088"}, {"  ", "8088"}};
    for (const auto& c : cases) {
        test::TypeAndLeave(dialog.SpinEdit1, c.typed, dialog.cboIP);
        EXPECT_EQ(dialog.SpinEdit1->text(), c.shown) << "typed '" << c.typed << "'";
    }
}

TEST(SettingsDialog, ConfirmationDecidesAndTheSecondItemIsStoredAsAll) {
    TfrmSettings dialog;
    dialog.IP = "127.0.0.1";
    dialog.Port = 8080;
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    dialog.cboIP->setCurrentIndex(1);
    dialog.SpinEdit1->setValue(9000);

    QString question;
    test::AnswerNextMessageBox(QMessageBox::No, &question);
    dialog.btnOK->click();
    EXPECT_EQ(question, "Are you sure you want to do this?");
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.IP, "127.0.0.1");
    EXPECT_EQ(dialog.Port, 8080);

    test::AnswerNextMessageBox(QMessageBox::Yes);
    dialog.btnOK->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.IP, "all");
    EXPECT_EQ(dialog.Port, 9000);
}

TEST(SettingsDialog, CancelCloses) {
    TfrmSettings dialog;
    dialog.IP = "127.0.0.1";
    dialog.Port = 8080;
    dialog.show();
    dialog.btnCancel->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_FALSE(dialog.isVisible());
}

} // namespace
