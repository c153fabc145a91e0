#pragma once

class QWidget;

namespace TSysKit {

// Busy: the hourglass everywhere and the control (when given) disabled; not busy: the reverse.
// Lets pending events run afterwards.
void SetBusy(bool busy, QWidget* control = nullptr);

} // namespace TSysKit
