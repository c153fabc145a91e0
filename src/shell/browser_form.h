#pragma once

#include "browser_window.h"

namespace vantrel {

// A window that a page opened: placed from the opener's request, with its own taskbar entry, freed
// when closed. It owns no servers and no tray icon; closing it leaves the program running.
class TfrmBrowser : public TBrowserWindow {
    Q_OBJECT
public:
    TfrmBrowser();

    // The placement of the first navigation. Without a requested geometry: 800 x 600, centred on
    // the screen, with both bars. With one: the web view gets the requested size and the window
    // the requested position; a popup (the opener gave window features) has neither bar.
    void PlaceFor(const QRect& requested, bool popup);

protected:
    void showEvent(QShowEvent* event) override;
    void WebViewCloseRequested() override;
};

} // namespace vantrel
