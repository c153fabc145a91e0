#include "window_mode.h"

#include "../config/directories.h"
#include "../config/start_trace.h"
#include "../server/medium_watch.h"
#include "../server/server_stack.h"
#include "../server/termination_signals.h"
#include "../shell/main_form.h"
#include "../shell/program_icon.h"
#include "../shell/web_page.h"
#include "../shell/window_destroy_watch.h"

#include <QApplication>

namespace vantrel {

int RunWindowMode(int& argc, char** argv) {
    // The splash and the servers start before the toolkit and the window are made, and come up
    // meanwhile; the window's start-up (FormCreate) reports what happened.
    ServerStack stack({}, [] { QCoreApplication::processEvents(); });
    stack.BeginBeforeWindow();

    // Both on the heap: the shutdown deletes them to end the web engine cleanly (see
    // EndPagesAndEngine), and the process ends there.
    auto* app = MakeApplication(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vantrel"));
    QApplication::setWindowIcon(ProgramIcon());
    QApplication::setQuitOnLastWindowClosed(false);
    TSysKit::TraceStep("application object made");

    auto* form = new TfrmMain(std::move(stack));
    TSysKit::TraceStep("main window made");
    TerminationSignals terminations;
    QObject::connect(&terminations, &TerminationSignals::received, form, [form] { form->ShutDown(); });
    // The session ends (log-off, shutdown): the servers end with it.
    QObject::connect(app, &QGuiApplication::commitDataRequest, form, [form] { form->ShutDown(); });
    // The medium the program runs from went away: nothing of it can run on.
    TMediumWatch medium(TSysKit::ExePath());
    QObject::connect(&medium, &TMediumWatch::gone, form, [form] { form->ShutDown(); });
    // Another program destroyed the window without a close request: ended as on a close.
    TWindowDestroyWatch destroyWatch(form, [form] { form->ShutDown(); });
    if (form->FormCreate()) {
        form->GiveTheFirstPageAHeadStart();
        if (form->windowState() & Qt::WindowMinimized) {
            form->showMinimized();
        } else {
            form->ShowMaximizedOnScreen();
            form->raise();
            form->activateWindow();
        }
        TSysKit::TraceStep("window shown");
    }
    return QApplication::exec();
}

} // namespace vantrel

extern "C" __attribute__((visibility("default"))) int vantrel_window_mode(int* argc, char** argv) {
    return vantrel::RunWindowMode(*argc, argv);
}
