#include "splash/about_form.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

#include <gtest/gtest.h>

using namespace vantrel;

namespace {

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
        EXPECT_EQ(about.size(), QSize(295, 194));
        EXPECT_EQ(about.windowTitle(), "About");
        EXPECT_EQ(about.lblTitle->text(), title);
        EXPECT_EQ(about.lblTitle->x(), (295 - about.lblTitle->width()) / 2);
        EXPECT_EQ(about.lblTitle->y(), 27);
        EXPECT_EQ(about.imgIcon->geometry(), QRect(about.lblTitle->x() - 32 - 10, 19, 32, 32)) << title.toStdString();
        EXPECT_EQ(shown(about.imgIcon), red.toImage());
        EXPECT_EQ(about.lblVersion->text(), "Version 8.99");
        EXPECT_EQ(about.lblVersion->x(), (295 - about.lblVersion->width()) / 2);
        EXPECT_TRUE(about.lblCopyright->text().contains("2011"));
        EXPECT_EQ(about.lblEmailAddr->pos(), QPoint(114, 105));
        EXPECT_EQ(about.lblWebsiteAddr->pos(), QPoint(114, 122));
        EXPECT_EQ(about.btnOK->geometry(), QRect(110, 163, 74, 23));
        EXPECT_TRUE(about.btnOK->isDefault());
    }
}

TEST(AboutBox, WithoutAProgramIconTheDefaultApplicationIconShows) {
    TfrmVantrelAbout about(nullptr, QIcon());
    about.show();
    EXPECT_EQ(shown(about.imgIcon),
              about.style()->standardIcon(QStyle::SP_DesktopIcon).pixmap(32, 32).toImage());
}

} // namespace
