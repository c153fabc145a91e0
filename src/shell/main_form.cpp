#include "main_form.h"

#include "../config/errors.h"
#include "../server/process_control.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMessageBox>
#include <QWebEngineView>

namespace vantrel {

TfrmMain::TfrmMain(QWidget* parent)
    : QMainWindow(parent), stack_({}, [] { QCoreApplication::processEvents(); }),
      WebBrowser1(new QWebEngineView(this)) {
    setObjectName(QStringLiteral("frmMain"));
    setCentralWidget(WebBrowser1);
    resize(1024, 720);
}

void TfrmMain::showStartError(const QString& text) {
    QMessageBox::critical(isVisible() ? this : nullptr, QApplication::applicationName(), text);
}

void TfrmMain::FormCreate() {
    ServerStack::Report report;
    try {
        report = stack_.Start();
    } catch (const Exception& error) {
        // Shown like any other unhandled error; the window comes up as far as it was prepared.
        QMessageBox::critical(nullptr, QStringLiteral("Error"), error.message());
        return;
    }
    switch (report.outcome) {
    case ServerStack::Outcome::AlreadyRunning:
        QMessageBox::critical(nullptr, QStringLiteral("Error"), report.message);
        TSysKit::KillSelf();
    case ServerStack::Outcome::NoFreePort:
    case ServerStack::Outcome::WebServerFailed:
        showStartError(report.message);
        ShutDown();
    case ServerStack::Outcome::Serving:
        break;
    }
    const QString title = stack_.ApplicationTitle();
    QApplication::setApplicationName(title);
    setWindowTitle(title);
    for (const QString& warning : report.warnings) {
        showStartError(warning);
    }
    WebBrowser1->load(QUrl(stack_.HomeUrl()));
}

void TfrmMain::FormDestroy() {
    stack_.Stop();
    TSysKit::KillSelf();
}

void TfrmMain::ShutDown() {
    try {
        FormDestroy();
    } catch (...) {
        TSysKit::KillSelf();
    }
}

void TfrmMain::closeEvent(QCloseEvent* event) {
    event->accept();
    hide();
    ShutDown();
}

} // namespace vantrel
