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

// The splash process: shows the window unless [INI] showsplash of the settings file is "0", then
// runs until another process ends it. Returns at once (nothing shown) when the value is "0".
void RunSplashMode(int& argc, char** argv, const QString& configIni);

} // namespace vantrel
