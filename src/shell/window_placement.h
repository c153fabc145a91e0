#pragma once

#include <QSize>

class QWidget;

namespace vantrel {

// Places the window centred on the screen at the size, the window manager's frame included. The
// frame is known only once the window is on screen, so the window is fitted again then (without a
// window manager there is no frame, and nothing changes).
void PlaceCentredWhole(QWidget* window, QSize whole);

} // namespace vantrel
