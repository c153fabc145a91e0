#include "app/down_size.h"
#include "shell/down_size_form.h"
#include "shell/main_form.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QMenu>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace vantrel;

namespace {

TEST(DownSizeDialog, SixteenBoxesGiveTheFlagsInOrder) {
    TfrmDownSize dialog(VANTREL_TEST_APP);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Down Size");
    ASSERT_EQ(dialog.CheckBoxes.size(), 16);
    EXPECT_EQ(dialog.CheckBoxes[0]->text(), "Delete MySQL");
    EXPECT_EQ(dialog.CheckBoxes[15]->text(), "Delete EXIF");
    EXPECT_FALSE(dialog.btnOK->isEnabled()) << "nothing to delete yet";
    dialog.CheckBoxes[1]->click();
    dialog.CheckBoxes[4]->click();
    EXPECT_TRUE(dialog.btnOK->isEnabled());
    QStringList expected(16, "0");
    expected[1] = expected[4] = "1";
    EXPECT_EQ(dialog.Flags(), expected);
}

// Every box of a group that the server tree holds is offered; the others (nothing to delete) are
// disabled, and the table names only files and folders that the assembled tree really has.
TEST(DownSizeDialog, BoxesFollowWhatTheServerTreeHolds) {
    const QString app = VANTREL_TEST_APP;
    TfrmDownSize dialog(app);
    for (size_t i = 0; i < DownSizeGroups.size(); ++i) {
        const DownSizeGroup& group = DownSizeGroups[i];
        bool inTree = false;
        for (const DownSizeStep& step : group.steps) {
            // The site's own folders (phpMyAdmin) come with the site, not with the server tree.
            if (step.kind != DownSizeStep::FavoritesKey && QString(step.path).startsWith("bin/")) {
                EXPECT_TRUE(QFileInfo::exists(app + "/" + step.path)) << step.path << " is not in the assembled tree";
                inTree = true;
            }
        }
        EXPECT_EQ(dialog.CheckBoxes[int(i)]->isEnabled(), DownSizeGroupIsPresent(group, app)) << group.checkBox;
        if (inTree) {
            EXPECT_TRUE(dialog.CheckBoxes[int(i)]->isEnabled()) << group.checkBox;
        }
    }
    EXPECT_FALSE(dialog.findChild<QCheckBox*>("chkIonCube")->isEnabled());
}

TEST(DownSizeDialog, OfferedByTheInstallationNotByARebrandedCopy) {
    TfrmMain form;
    EXPECT_TRUE(form.mnuMenu->actions().contains(form.mnuMenu_DownSize));
    EXPECT_TRUE(form.mnuMenu_DownSize->isVisible());
    form.ShowAsRebrandedCopy();
    EXPECT_FALSE(form.mnuMenu_DownSize->isVisible());
}

} // namespace
