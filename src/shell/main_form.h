#pragma once

#include "../server/server_stack.h"
#include "browser_window.h"

class QTimer;

namespace vantrel {

// The main window: owns the server stack and shows the local site.
class TfrmMain : public TBrowserWindow {
    Q_OBJECT
public:
    explicit TfrmMain(QWidget* parent = nullptr);

    // The start-up: the server stack, then the site in the web view. False when the window is not
    // to be shown.
    bool FormCreate();
    // The shutdown sequence: ends every process the program started, then the program itself.
    [[noreturn]] void FormDestroy();
    // FormDestroy with every error ignored.
    [[noreturn]] void ShutDown();

    bool ToolbarOption = true;
    bool StatusbarOption = true;
    bool TrayIconOption = false;
    bool StartupDone = false;

protected:
    void closeEvent(QCloseEvent* event) override;
    void WebViewCloseRequested() override;

private:
    bool handOver();
    void applyOptions();
    void showStartError(const QString& text);

    ServerStack stack_;
    QTimer* tmrCloseSplash = nullptr;
    bool pageLoaded_ = false;
};

} // namespace vantrel
