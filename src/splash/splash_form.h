#pragma once

#include <QWidget>

class QLabel;

namespace vantrel {

// The splash window: the picture of RES_SPLASH, borderless and on top, centred on the primary
// screen, the size of the picture. Clicks do nothing.
class TfrmSplash : public QWidget {
    Q_OBJECT
public:
    explicit TfrmSplash(const QByteArray& picture);

    QLabel* Image1 = nullptr;

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

// The splash process's window: shown, then the process runs until another process ends it.
void RunSplashMode(int& argc, char** argv);

} // namespace vantrel
