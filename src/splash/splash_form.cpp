#include "splash_form.h"

#include "../config/resources.h"
#include "picture_data.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>

namespace vantrel {

TfrmSplash::TfrmSplash(const QByteArray& picture)
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("frmSplash"));
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    QImage bitmap;
    TSysKit::LoadPictureData(bitmap, picture);
    Image1->setPixmap(QPixmap::fromImage(bitmap));
    Image1->setGeometry(0, 0, bitmap.width(), bitmap.height());
    resize(bitmap.size());
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    move((screen.width() - width()) / 2, (screen.height() - height()) / 2);
}

void TfrmSplash::mousePressEvent(QMouseEvent* event) {
    event->accept(); // a click does not close the splash
}

void RunSplashMode(int& argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    TfrmSplash splash(TSysKit::FindDataResource(QStringLiteral("/proc/self/exe"), QStringLiteral("RES_SPLASH"))
                          .value_or(QByteArray()));
    // A picture that decodes to nothing makes a window of no size, which is never seen.
    if (!splash.size().isEmpty()) {
        splash.show();
    }
    // Runs until the main program ends this process; the session's end ends it like any other.
    QApplication::exec();
}

} // namespace vantrel
