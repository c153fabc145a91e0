/*
 * Tests the About box: its layout against reference positions scaled by how wide the font made the
 * form, that every text shows whole, and the fallback picture used when no program icon is given.
 * Each test builds its own TfrmVantrelAbout and sets Title, Version and Year before show(),
 * because every check reads the layout as shown.
 */
#include "texts_show_whole.h"
#include "splash/about_form.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

#include <gtest/gtest.h>

using namespace vantrel;

namespace {

// Returns what the label actually displays, so tests compare pixels rather than the QIcon that was
// passed in.
QImage shown(const QLabel* label) {
    return label->pixmap().toImage();
}

TEST(AboutBox, IconStandsTenPixelsBeforeTheCentredTitle) {
    QPixmap red(32, 32);
    red.fill(Qt::red);
    for (const QString& title : {QStringLiteral("Vantrel"), QStringLiteral("A much longer product title here")}) {
        TfrmVantrelAbout about(nullptr, QIcon(red));
        about.Title = title;
        about.Version = "8.99";
        about.Year = "2011";
        about.show();
        // The places are the Part's, scaled as far as the font needs.
        const double scale = about.width() / 295.0;
        EXPECT_NEAR(about.height(), 194 * scale, 1.5);
        EXPECT_EQ(about.windowTitle(), "About");
        EXPECT_EQ(about.lblTitle->text(), title);
        EXPECT_EQ(about.lblTitle->x(), (about.width() - about.lblTitle->width()) / 2);
        EXPECT_EQ(about.lblTitle->y(), int(27 * scale));
        // The icon must end 10 pixels before the title starts, for both the short and the long
        // title, so its place follows the centred title.
        EXPECT_EQ(about.imgIcon->x(), about.lblTitle->x() - about.imgIcon->width() - 10) << title.toStdString();
        // The shown pixmap is scaled back to 32 by 32 before comparing, so the check holds at any
        // scale.
        EXPECT_EQ(shown(about.imgIcon).scaled(32, 32), red.toImage());
        EXPECT_EQ(about.lblVersion->text(), "Version 8.99");
        EXPECT_EQ(about.lblVersion->x(), (about.width() - about.lblVersion->width()) / 2);
        EXPECT_TRUE(about.lblCopyright->text().contains("2011"));
        EXPECT_NEAR(about.lblEmailAddr->x(), 114 * scale, 1.5);
        EXPECT_NEAR(about.lblWebsiteAddr->y(), 122 * scale, 1.5);
        test::ExpectPlacedAt(about.btnOK, QRect(110, 163, 74, 23), scale);
        EXPECT_TRUE(about.btnOK->isDefault());
    }
}

// Every text shows whole with the desktop's font, at scale 1 and (run again with a font DPI of
// 144) 1.5; a long title as well.
TEST(AboutBox, TextsShowWhole) {
    // No icon is given here; only the extents of the texts matter.
    for (const QString& title : {QStringLiteral("Vantrel"), QStringLiteral("A much longer product title here")}) {
        TfrmVantrelAbout about(nullptr, QIcon());
        about.Title = title;
        about.Version = "8.99";
        about.show();
        test::ExpectTextsShowWhole(&about);
    }
}

TEST(AboutBox, WithoutAProgramIconTheDefaultApplicationIconShows) {
    TfrmVantrelAbout about(nullptr, QIcon());
    about.show();
    // With an empty QIcon, the label must show the style's desktop icon at 32 by 32.
    EXPECT_EQ(shown(about.imgIcon),
              about.style()->standardIcon(QStyle::SP_DesktopIcon).pixmap(32, 32).toImage());
}

} // namespace
