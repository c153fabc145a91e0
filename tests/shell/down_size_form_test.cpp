#include "shell/down_size_form.h"
#include "shell/main_form.h"

#include <QCheckBox>
#include <QMenu>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace vantrel;

namespace {

TEST(DownSizeDialog, SixteenBoxesGiveTheFlagsInOrder) {
    TfrmDownSize dialog;
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Down Size");
    ASSERT_EQ(dialog.CheckBoxes.size(), 16);
    EXPECT_EQ(dialog.CheckBoxes[0]->text(), "Delete MySQL");
    EXPECT_EQ(dialog.CheckBoxes[15]->text(), "Delete EXIF");
    EXPECT_FALSE(dialog.btnOK->isEnabled()) << "nothing to delete yet";
    dialog.CheckBoxes[1]->click();
    dialog.CheckBoxes[12]->click();
    EXPECT_TRUE(dialog.btnOK->isEnabled());
    QStringList expected(16, "0");
    expected[1] = expected[12] = "1";
    EXPECT_EQ(dialog.Flags(), expected);
}

TEST(DownSizeDialog, OfferedByTheInstallationNotByARebrandedCopy) {
    TfrmMain form;
    EXPECT_TRUE(form.mnuMenu->actions().contains(form.mnuMenu_DownSize));
    EXPECT_TRUE(form.mnuMenu_DownSize->isVisible());
    form.ShowAsRebrandedCopy();
    EXPECT_FALSE(form.mnuMenu_DownSize->isVisible());
}

} // namespace
