/*
 * Keeps one notification-area icon. AddIcon creates it once and turns its activations into left or
 * right clicks for MouseMessage. MouseMessage runs that button's handler and pops up that button's
 * menu. After each handled click it blocks handlers for the double-click interval plus 55 ms; a
 * click inside that window only brings a shown owner window forward. The millisecond tick source
 * can be supplied; by default it is SystemTickCount.
 */
#include "tray_icon_man.h"

#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QSystemTrayIcon>

#include <ctime>

namespace vantrel {

std::uint32_t TTrayIconMan::SystemTickCount() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // The count is cut to 32 bits, so it wraps after 2^32 ms, about 49.7 days.
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(now.tv_sec) * 1000u +
                                      static_cast<std::uint64_t>(now.tv_nsec) / 1000000u);
}

TTrayIconMan::TTrayIconMan(TickSource ticks) : ticks_(std::move(ticks)) {
    // The creation tick is kept so that MouseMessage can recognise a wrap.
    CreatedTick = ticks_();
}

TTrayIconMan::~TTrayIconMan() {
    RemoveIcon();
}

void TTrayIconMan::AddIcon(const QIcon& icon, const QString& tip, std::function<void()> leftClick, QMenu* menu,
                           QWidget* owner) {
    // A second AddIcon is ignored and does not replace the icon, the tip, the handler or the menu.
    if (Added) {
        return;
    }
    icon_ = new QSystemTrayIcon(icon, this);
    // The tip is cut to TipLength characters.
    icon_->setToolTip(tip.left(TipLength));
    // The notification area reports a left click as Trigger and a right one as Context; the menu
    // is ours to pop up, so that a disabled icon shows none.
    connect(icon_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        MouseMessage(reason == QSystemTrayIcon::Trigger   ? MouseEvent::LeftUp
                     : reason == QSystemTrayIcon::Context ? MouseEvent::RightUp
                                                          : MouseEvent::Other);
    });
    icon_->show();
    OnLeftClick = std::move(leftClick);
    RightMenu = menu;
    OwnerWnd = owner;
    Added = true;
}

void TTrayIconMan::RemoveIcon() {
    if (Added) {
        // Only the icon goes; the stored handlers and menus stay.
        delete icon_;
        icon_ = nullptr;
        Added = false;
    }
}

void TTrayIconMan::SetEnabled(bool enabled) {
    // Before AddIcon, or after RemoveIcon, the enabled flag is not changed.
    if (Added) {
        Enabled = enabled;
    }
}

void TTrayIconMan::MouseMessage(MouseEvent event) {
    if (!Enabled) {
        return;
    }
    const std::uint32_t now = ticks_();
    // Without this reset, a block ending at 4294967290 would, after a wrap to 100, hold clicks
    // back for almost 50 days.
    if (now < CreatedTick) { // the counter wrapped: a pending block ends
        CreatedTick = now;
        ClickBlockedUntil = 0;
    }
    std::function<void()> handler;
    QMenu* menu = nullptr;
    if (event == MouseEvent::LeftUp) {
        handler = OnLeftClick;
        menu = LeftMenu;
    } else if (event == MouseEvent::RightUp) {
        handler = OnRightClick;
        menu = RightMenu;
    }
    const bool ownerShown = OwnerWnd && OwnerWnd->isVisible();
    if (handler) {
        // With a double-click interval of 400 ms, clicks within 455 ms of a handled click only
        // raise and activate a shown owner.
        if (now < ClickBlockedUntil) {
            if (ownerShown) {
                OwnerWnd->raise();
                OwnerWnd->activateWindow();
            }
        } else {
            ClickBlockedUntil = now + static_cast<std::uint32_t>(QApplication::doubleClickInterval()) + 55u;
            handler();
        }
    }
    if (menu) {
        if (ownerShown && !OwnerWnd->isMinimized()) {
            OwnerWnd->activateWindow();
        }
        // Pending events are handled before the menu appears at the cursor.
        QCoreApplication::processEvents();
        menu->popup(QCursor::pos());
    }
}

} // namespace vantrel

// Whether a notification area is available now, as Qt reports it.
bool TSysKit::ShellTrayIsPresent() {
    return QSystemTrayIcon::isSystemTrayAvailable();
}
