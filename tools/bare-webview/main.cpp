// A bare web view for the benchmark: loads the address given and ends once the page has loaded
// completely, printing the milliseconds from its start.
//   vantrel-bare-webview URL
#include <QApplication>
#include <QElapsedTimer>
#include <QWebEngineView>

#include <cstdio>

int main(int argc, char* argv[]) {
    QElapsedTimer clock;
    clock.start();
    if (argc < 2) {
        std::fprintf(stderr, "usage: vantrel-bare-webview URL\n");
        return 2;
    }
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QWebEngineView view;
    QObject::connect(&view, &QWebEngineView::loadFinished, &app, [&clock](bool ok) {
        std::printf("%lld\n", static_cast<long long>(clock.elapsed()));
        std::fflush(stdout);
        QCoreApplication::exit(ok ? 0 : 1);
    });
    view.resize(1024, 700);
    view.show();
    view.load(QUrl(QString::fromLocal8Bit(argv[1])));
    return QApplication::exec();
}
