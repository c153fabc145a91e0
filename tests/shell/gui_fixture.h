#pragma once

#include "app_folder.h"
#include "server/server_stack.h"
#include "shell/browser_window.h"
#include "shell/site_key_interceptor.h"
#include "shell/site_policy.h"
#include "shell/web_page.h"

#include <QApplication>
#include <QAbstractSpinBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QProcess>
#include <QTest>
#include <QWebEngineView>

#include <functional>
#include <gtest/gtest.h>

namespace vantrel::test {

// Runs the event loop until the condition holds or the time is up.
inline bool WaitFor(const std::function<bool()>& condition, int ms = 20000) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > ms) {
            return false;
        }
        QTest::qWait(10);
    }
    return true;
}

// Gives the window the X input focus, as a click on it would; there is no window manager under
// Xvfb to do it.
inline bool Activate(QWidget* window) {
    QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), QStringLiteral("--sync"),
                                                  QString::number(window->winId())});
    return WaitFor([window] { return window->isActiveWindow(); }, 5000);
}

// Answers the next modal dialog of the given kind once it shows.
template <typename Dialog> void AnswerNextDialog(std::function<void(Dialog*)> answer) {
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, answer] {
        if (auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget())) {
            poll->stop();
            poll->deleteLater();
            answer(dialog);
        }
    });
    poll->start(50);
}

// Chooses the file in the next file dialog by typing its name, as a user does: selectFile() leaves
// the name box alone while it has the focus, and the dialog then refuses to close.
inline void ChooseInNextFileDialog(const QString& path) {
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, path] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            return;
        }
        dialog->setDirectory(QFileInfo(path).path());
        dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(QFileInfo(path).fileName());
        static_cast<QDialog*>(dialog)->accept(); // public there
        if (!dialog->isVisible()) {
            poll->stop();
            poll->deleteLater();
        }
    });
    poll->start(50);
}

// Answers the next message box with the button; gives its text.
inline void AnswerNextMessageBox(QMessageBox::StandardButton answer, QString* text = nullptr) {
    AnswerNextDialog<QMessageBox>([answer, text](QMessageBox* box) {
        if (text) {
            *text = box->text();
        }
        box->button(answer)->click();
    });
}

// Types the text into the spin box and moves the focus on, as a user tabbing out does.
inline void TypeAndLeave(QAbstractSpinBox* box, const QString& text, QWidget* next) {
    box->setFocus();
    QApplication::processEvents();
    box->findChild<QLineEdit*>()->setText(text);
    next->setFocus();
    QApplication::processEvents();
}

// A browser window as the program makes them, recording what the page asks of it.
class TestWindow : public TBrowserWindow {
public:
    explicit TestWindow(ServerStack& stack) {
        AttachPage(new TWebPage(ProgramProfile(stack.WorkFolder), WebBrowser1));
        HomeUrl = stack.HomeUrl();
    }
    int closeRequests = 0;

    // Loads the address and waits until it has loaded.
    bool load(const QString& address) {
        bool done = false;
        auto connection =
            QObject::connect(WebBrowser1, &QWebEngineView::loadFinished, [&done] { done = true; });
        NavigateTo(address);
        const bool loaded = WaitFor([&done] { return done; });
        QObject::disconnect(connection);
        return loaded;
    }

protected:
    void WebViewCloseRequested() override { ++closeRequests; }
};

// The demo servers of a private copy of the demo folder.
class GuiTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(stack.Start().outcome, ServerStack::Outcome::Serving);
        SetApplicationTitle(QStringLiteral("Vantrel"));
        CurrentSite() = {stack.WebPort, app.dir(), false};
        // As the program's windows do: every request to the site carries this run's key.
        SendSiteKey(ProgramProfile(stack.WorkFolder), stack.GuardedSiteKey(), stack.WebPort);
    }
    void TearDown() override { stack.Stop(); }
    QString url(const QString& path) const { return stack.HomeUrl() + path; }

    AppFolder app;
    ServerStack stack{app.runme()};
};

} // namespace vantrel::test
