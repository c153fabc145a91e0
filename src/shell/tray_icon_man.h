#pragma once

#include <QObject>
#include <QPointer>

#include <cstdint>
#include <functional>

class QIcon;
class QMenu;
class QSystemTrayIcon;
class QWidget;

namespace vantrel {

// The program's icon in the desktop's notification area. Releasing the left button on it runs the
// left-click handler, the right button pops the menu up; a click within the double-click time
// (+ 55 ms) of the last handled one only brings the owner window forward, so a double click acts
// once. While disabled (a modal dialog of the main window is open) clicks do nothing.
class TTrayIconMan : public QObject {
    Q_OBJECT
public:
    // A 32-bit millisecond tick counter, which wraps like the system's.
    using TickSource = std::function<std::uint32_t()>;
    static std::uint32_t SystemTickCount();

    explicit TTrayIconMan(TickSource ticks = SystemTickCount);
    ~TTrayIconMan() override;

    void AddIcon(const QIcon& icon, const QString& tip, std::function<void()> leftClick, QMenu* menu,
                 QWidget* owner);
    void RemoveIcon();
    void SetEnabled(bool enabled);

    enum class MouseEvent { LeftUp, RightUp, Other };
    // One mouse event on the icon, as the notification area reports it.
    void MouseMessage(MouseEvent event);

    QSystemTrayIcon* Icon() const { return icon_; }

    bool Added = false;
    bool Enabled = true;
    std::function<void()> OnLeftClick;
    std::function<void()> OnRightClick;
    QPointer<QMenu> LeftMenu;
    QPointer<QMenu> RightMenu;
    QPointer<QWidget> OwnerWnd;
    std::uint32_t CreatedTick = 0;
    std::uint32_t ClickBlockedUntil = 0;

    static constexpr int TipLength = 127;

private:
    TickSource ticks_;
    QSystemTrayIcon* icon_ = nullptr;
};

} // namespace vantrel

namespace TSysKit {

// Whether the desktop has a notification area to put the icon in (on Linux it has no process of
// its own to name, as the taskbar has elsewhere).
bool ShellTrayIsPresent();

} // namespace TSysKit
