/*
 * Tests the tray icon manager and the main window's tray behaviour. The fixture hands a
 * TTrayIconMan a fake clock through its tick source, so each test sets click timing by assigning
 * FakeClock::now instead of waiting, and it feeds mouse events straight into MouseMessage. The
 * later tests build a full TfrmMain. The last test starts a notification area process and clicks
 * the icon through the X server with xdotool, so it requires that no notification area is running
 * beforehand.
 */
#include "gui_fixture.h"
#include "shell/flat_toolbar.h"
#include "shell/main_form.h"
#include "shell/program_icon.h"
#include "shell/tray_icon_man.h"

#include <QMenu>
#include <QProcess>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTimer>

#include <csignal>

using namespace vantrel;
using test::WaitFor;

namespace {

// The lambda captures this, so the tray must not outlive the clock; in the fixture, clock is
// declared before tray, so it is constructed first and destroyed last.
struct FakeClock {
    std::uint32_t now = 1000;
    TTrayIconMan::TickSource source() {
        return [this] { return now; };
    }
};

// An icon whose left click toggles a window, as the main window's does.
struct TrayFixture : testing::Test {
    FakeClock clock;
    QWidget owner;
    QMenu menu;
    TTrayIconMan tray{clock.source()};
    int leftClicks = 0;
    // The click block in ticks. With a double-click interval of 400 ms it is 455, so a release at
    // now + 454 falls inside it and one at now + 455 falls outside, as the first test checks.
    const std::uint32_t block = static_cast<std::uint32_t>(QApplication::doubleClickInterval()) + 55;

    void SetUp() override {
        // The left-click handler counts its calls and flips the owner's visibility, so a test can
        // read both whether the handler ran and what it did. Menu and owner are declared before
        // tray, so they outlive it.
        tray.AddIcon(QApplication::style()->standardIcon(QStyle::SP_DesktopIcon), "Vantrel",
                     [this] {
                         ++leftClicks;
                         owner.setVisible(!owner.isVisible());
                     },
                     &menu, &owner);
    }
};

TEST_F(TrayFixture, LeftReleasesToggleOutsideTheClickBlock) {
    tray.MouseMessage(TTrayIconMan::MouseEvent::LeftUp);
    EXPECT_TRUE(owner.isVisible());
    clock.now += block - 1; // within the block: only brought forward
    tray.MouseMessage(TTrayIconMan::MouseEvent::LeftUp);
    EXPECT_TRUE(owner.isVisible());
    clock.now += 1;
    tray.MouseMessage(TTrayIconMan::MouseEvent::LeftUp);
    EXPECT_FALSE(owner.isVisible());
    EXPECT_EQ(leftClicks, 2);

    // A double click: a release, then the double-click event, which is no release.
    clock.now += 10000;
    // After the 10000-tick gap this release is outside the block and shows the window again; the
    // Other event that follows must not count as a second click.
    tray.MouseMessage(TTrayIconMan::MouseEvent::LeftUp);
    tray.MouseMessage(TTrayIconMan::MouseEvent::Other);
    EXPECT_TRUE(owner.isVisible());
    EXPECT_EQ(leftClicks, 3);
}

TEST_F(TrayFixture, RightReleasePopsTheMenuAndRunsNoHandler) {
    tray.MouseMessage(TTrayIconMan::MouseEvent::RightUp);
    EXPECT_EQ(leftClicks, 0);
    // The menu is given up to 3000 ms to appear rather than being checked at once.
    EXPECT_TRUE(WaitFor([this] { return menu.isVisible(); }, 3000));
    menu.hide();
}

TEST_F(TrayFixture, DisabledIconIgnoresClicks) {
    tray.SetEnabled(false);
    tray.MouseMessage(TTrayIconMan::MouseEvent::LeftUp);
    tray.MouseMessage(TTrayIconMan::MouseEvent::RightUp);
    // The short wait gives any queued popup time to appear before the test checks that none did.
    QTest::qWait(100);
    EXPECT_EQ(leftClicks, 0);
    EXPECT_FALSE(menu.isVisible());
    tray.SetEnabled(true);
    tray.MouseMessage(TTrayIconMan::MouseEvent::LeftUp);
    EXPECT_EQ(leftClicks, 1);
}

TEST(TrayIcon, WrappedTickCounterEndsTheBlockAtOnce) {
    // The counter starts near the top of the unsigned 32-bit range, so adding ticks soon wraps it.
    FakeClock clock{0xFFFFF000u};
    TTrayIconMan tray(clock.source());
    int clicks = 0;
    // The 300-character tip tests truncation: only 127 characters are expected to remain. Neither
    // a menu nor an owner is passed.
    tray.AddIcon(QIcon(), QString(300, 'x'), [&clicks] { ++clicks; }, nullptr, nullptr);
    EXPECT_EQ(tray.Icon()->toolTip().size(), 127);
    clock.now += 10;
    tray.MouseMessage(TTrayIconMan::MouseEvent::LeftUp);
    // Numerically, 3 is far below the block's end of the first release's tick plus the block. The
    // test expects the manager to treat the wrapped counter as the block having ended, run the
    // handler again and record 3 as its tick.
    clock.now = 3; // wrapped, far below the block's end
    tray.MouseMessage(TTrayIconMan::MouseEvent::LeftUp);
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(tray.CreatedTick, 3u);
}

// Lists the captions of the visible actions in order, with "-" for each separator, so a whole menu
// can be compared against one string list with hidden items left out.
QStringList visibleCaptions(QMenu* menu) {
    QStringList captions;
    for (QAction* action : menu->actions()) {
        if (action->isVisible()) {
            captions.append(action->isSeparator() ? QStringLiteral("-") : action->text());
        }
    }
    return captions;
}

TEST(MainWindowTray, MenuItemsAndTheRebrandedCopysFiveLines) {
    TfrmMain form;
    EXPECT_EQ(visibleCaptions(form.mnuTray),
              QStringList({"&Show/Hide Main Window", "-", "&Change IP Address or Port...", "-", "&Help",
                           "&Contact Us", "&Visit Website", "&About...", "-", "E&xit"}));
    EXPECT_EQ(form.mnuTray->defaultAction(), form.mnuTray_Show);
    // After ShowAsRebrandedCopy, the help, contact, website and About items and one separator must
    // be hidden, leaving five lines, and the toolbar must be 288 pixels wide.
    form.ShowAsRebrandedCopy();
    EXPECT_EQ(visibleCaptions(form.mnuTray),
              QStringList({"&Show/Hide Main Window", "-", "&Change IP Address or Port...", "-", "E&xit"}));
    EXPECT_EQ(form.tlbToolbar->width(), 288);
}

// After a start in the tray, the first showing is maximised, as every start's; later showings keep
// what the user made of the window.
TEST(MainWindowTray, FirstShowingAfterATrayStartIsMaximised) {
    TfrmMain form;
    // The form starts hidden, as after a start in the tray. Its first showing must maximise it;
    // showNormal then drops that state, and hiding and showing again must keep it normal.
    form.SetMainWindowVisible(true);
    EXPECT_TRUE(form.windowState() & Qt::WindowMaximized);
    form.showNormal();
    form.SetMainWindowVisible(false);
    form.SetMainWindowVisible(true);
    EXPECT_FALSE(form.windowState() & Qt::WindowMaximized);
    form.hide();
}

// Clicks on the icon as the user makes them, through a real notification area.
void clickAt(const QRect& icon, int button) {
    // Moves the pointer to the centre of the icon on the real display and clicks the given X
    // button, 1 for left and 3 for right.
    const QPoint centre = icon.center();
    QProcess::execute("xdotool", {"mousemove", QString::number(centre.x()), QString::number(centre.y()),
                                  "click", QString::number(button)});
}

TEST(MainWindowTray, NotificationAreaStartedLaterGetsTheIconThatTogglesTheWindow) {
    QApplication::setWindowIcon(ProgramIcon());
    TfrmMain form;
    form.TrayIconOption = true;
    form.StartupDone = true;
    // TrayIconOption and StartupDone are set first so that SetTrayIcon tries to create the icon;
    // with no notification area running, it is expected to create none.
    form.SetTrayIcon(true);
    ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable()) << "a notification area is already running";
    EXPECT_FALSE(form.TrayIcon);

    // Starts a 64 by 32 pixel notification area at the bottom right; the form must pick up the
    // icon once the area appears, without another SetTrayIcon call.
    QProcess trayer;
    trayer.start("trayer", {"--edge", "bottom", "--align", "right", "--widthtype", "pixel", "--width", "64",
                            "--heighttype", "pixel", "--height", "32"});
    ASSERT_TRUE(trayer.waitForStarted());
    ASSERT_TRUE(WaitFor([&form] {
        // Embedded: the icon sits in the notification area at the bottom right of the screen.
        return form.TrayIcon && form.TrayIcon->Icon()->geometry().y() > 900;
    })) << "the icon never reached the notification area";
    // The geometry is read once and reused for every click, so the icon must stay in place for the
    // rest of the test.
    const QRect icon = form.TrayIcon->Icon()->geometry();

    clickAt(icon, 1);
    EXPECT_TRUE(WaitFor([&form] { return form.isVisible(); }, 5000));
    // Shown maximised, and without a window manager over the notification area: it is brought up.
    QTest::qWait(300);
    // Raises every window of the trayer process so that the maximised main window does not cover
    // the icon for the next click.
    QProcess::execute("sh", {"-c", QString("for w in $(xdotool search --pid %1); do xdotool windowraise $w; done")
                                       .arg(trayer.processId())});
    // Waiting past the double-click interval keeps the second click from pairing with the first or
    // landing inside the click block.
    QTest::qWait(QApplication::doubleClickInterval() + 100);
    clickAt(icon, 1);
    EXPECT_TRUE(WaitFor([&form] { return !form.isVisible(); }, 5000));

    // While the About box is open, clicks on the icon do nothing.
    bool stayedHidden = false;
    // mnuTray_AboutClick runs the About box modally, so the click and the check must come from a
    // timer inside its event loop; closing the modal box at the end lets that call return.
    QTimer::singleShot(300, [&] {
        QTest::qWait(QApplication::doubleClickInterval() + 100);
        clickAt(icon, 1);
        QTest::qWait(500);
        stayedHidden = !form.isVisible();
        QApplication::activeModalWidget()->close();
    });
    form.mnuTray_AboutClick();
    EXPECT_TRUE(stayedHidden);

    QTest::qWait(QApplication::doubleClickInterval() + 100);
    // A right click must pop up the menu but leave the window hidden.
    clickAt(icon, 3);
    EXPECT_TRUE(WaitFor([&form] { return form.mnuTray->isVisible(); }, 5000));
    EXPECT_FALSE(form.isVisible());
    form.mnuTray->hide();

    // Removes the icon before the notification area is killed, then waits for trayer to end so
    // that later tests start without one.
    form.SetTrayIcon(false);
    trayer.kill();
    trayer.waitForFinished();
}

} // namespace
