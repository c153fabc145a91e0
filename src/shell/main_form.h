#pragma once

#include "../server/server_stack.h"

#include <QMainWindow>

class QWebEngineView;

namespace vantrel {

// The main window: owns the server stack and shows the local site.
class TfrmMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TfrmMain(QWidget* parent = nullptr);

    // The start-up: the server stack, then the site in the web view.
    void FormCreate();
    // The shutdown sequence: ends every process the program started, then the program itself.
    [[noreturn]] void FormDestroy();
    // FormDestroy with every error ignored.
    [[noreturn]] void ShutDown();

    ServerStack& Stack() { return stack_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void showStartError(const QString& text);

    ServerStack stack_;
    QWebEngineView* WebBrowser1 = nullptr;
};

} // namespace vantrel
