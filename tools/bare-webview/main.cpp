// A bare web view for the benchmark: loads the address given and ends once the page has loaded
// completely, printing the milliseconds from its start (with "stay", it goes on showing the page
// until it is ended, for a measure of its memory). With a key, every request carries it as the
// program's windows send it, so that the guarded site answers.
//   vantrel-bare-webview URL [KEY [stay]]
#include <QApplication>
#include <QElapsedTimer>
#include <QScreen>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>

#include <cstdio>

namespace {

class KeyHeader : public QWebEngineUrlRequestInterceptor {
public:
    explicit KeyHeader(QByteArray key) : key_(std::move(key)) {}
    void interceptRequest(QWebEngineUrlRequestInfo& info) override { info.setHttpHeader("X-Vantrel-Key", key_); }

private:
    QByteArray key_;
};

} // namespace

int main(int argc, char* argv[]) {
    QElapsedTimer clock;
    clock.start();
    if (argc < 2) {
        std::fprintf(stderr, "usage: vantrel-bare-webview URL [KEY [stay]]\n");
        return 2;
    }
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    KeyHeader key(argc > 2 ? QByteArray(argv[2]) : QByteArray());
    if (argc > 2) {
        QWebEngineProfile::defaultProfile()->setUrlRequestInterceptor(&key);
    }
    QWebEngineView view;
    const bool stay = argc > 3 && QByteArray(argv[3]) == "stay";
    QObject::connect(&view, &QWebEngineView::loadFinished, &app, [&clock, stay](bool ok) {
        std::printf("%lld\n", static_cast<long long>(clock.elapsed()));
        std::fflush(stdout);
        if (!stay) {
            QCoreApplication::exit(ok ? 0 : 1);
        }
    });
    // As large as the program's window, which starts maximised: the same page in the same space
    // (without a window manager nothing maximises; the screen's free area is the same).
    view.setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
    view.showMaximized();
    view.load(QUrl(QString::fromLocal8Bit(argv[1])));
    return QApplication::exec();
}
