#include "window_mode.h"

#include "../server/termination_signals.h"
#include "../shell/main_form.h"

#include <QApplication>

#include <csignal>

namespace vantrel {

int RunWindowMode(int& argc, char** argv) {
    // A relaunched window outlives its starter, whose output pipes may close: writing a message
    // there must not end the program.
    ::signal(SIGPIPE, SIG_IGN);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vantrel"));
    QApplication::setQuitOnLastWindowClosed(false);

    TfrmMain form;
    TerminationSignals terminations;
    QObject::connect(&terminations, &TerminationSignals::received, &form, [&form] { form.ShutDown(); });
    form.FormCreate();
    form.showMaximized();
    return QApplication::exec();
}

} // namespace vantrel
