#include "about_form.h"

#include "dialog_fit.h"

#include "maker.h"

#include <QDesktopServices>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>
#include <QUrl>

namespace vantrel {
namespace {

// The underline is set together with the colour because each call replaces the whole style sheet.
void setTextColour(QLabel* label, const char* colour) {
    label->setStyleSheet(QStringLiteral("color: %1; text-decoration: underline;").arg(QLatin1String(colour)));
}

} // namespace

TfrmVantrelAbout::TfrmVantrelAbout(QWidget* parent, const QIcon& programIcon)
    : QDialog(parent), programIcon_(programIcon) {
    setObjectName(QStringLiteral("frmVantrelAbout"));
    setWindowTitle(QStringLiteral("About"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    setFont(QFont(QStringLiteral("DejaVu Sans"), 8));
    setFixedSize(295, 194);

    // Both frames cover the same rectangle: a white-bordered frame with a sunken box frame made
    // after it.
    shpBackground = new QFrame(this);
    shpBackground->setObjectName(QStringLiteral("shpBackground"));
    shpBackground->setGeometry(7, 7, 282, 147);
    shpBackground->setStyleSheet(QStringLiteral("QFrame { border: 1px solid white; }"));
    bvlBackground = new QFrame(this);
    bvlBackground->setObjectName(QStringLiteral("bvlBackground"));
    bvlBackground->setGeometry(7, 7, 282, 147);
    bvlBackground->setFrameStyle(QFrame::Box | QFrame::Sunken);

    imgIcon = new QLabel(this);
    imgIcon->setObjectName(QStringLiteral("imgIcon"));
    imgIcon->setGeometry(14, 19, 32, 32);

    lblTitle = label(QStringLiteral("lblTitle"), {}, QPoint(0, 27));
    QFont bold(QStringLiteral("DejaVu Sans"), 10);
    bold.setBold(true);
    lblTitle->setFont(bold);
    lblVersion = label(QStringLiteral("lblVersion"), {}, QPoint(0, 56));
    lblCopyright = label(QStringLiteral("lblCopyright"), {}, QPoint(0, 73));
    lblEmail = label(QStringLiteral("lblEmail"), QStringLiteral("Our Mail:"), QPoint(65, 105));
    lblEmailAddr = link(QStringLiteral("lblEmailAddr"), Maker::ContactMail, QPoint(114, 105),
                        QStringLiteral("mailto:") + Maker::ContactMail);
    lblWebsite = label(QStringLiteral("lblWebsite"), QStringLiteral("Our Site:"), QPoint(65, 122));
    lblWebsiteAddr = link(QStringLiteral("lblWebsiteAddr"), Maker::Website, QPoint(114, 122), Maker::Website);

    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setGeometry(110, 163, 74, 23);
    btnOK->setDefault(true);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
}

// adjustSize fits the label to its text at creation; an empty text gives a minimal size.
QLabel* TfrmVantrelAbout::label(const QString& name, const QString& text, QPoint at) {
    auto* label = new QLabel(text, this);
    label->setObjectName(name);
    label->move(at);
    label->adjustSize();
    return label;
}

// The target is kept in the dynamic property "target" and read back when the link is clicked.
QLabel* TfrmVantrelAbout::link(const QString& name, const QString& text, QPoint at, const QString& target) {
    QLabel* link = label(name, text, at);
    link->setCursor(Qt::PointingHandCursor);
    link->setProperty("target", target);
    setTextColour(link, "blue");
    link->installEventFilter(this);
    return link;
}

// Pressing the left button on a link turns it red, releasing turns it blue again; a click opens
// it in the user's mail program or browser.
bool TfrmVantrelAbout::eventFilter(QObject* watched, QEvent* event) {
    // Only left-button presses and releases on a label are consumed; other buttons and other
    // events pass on.
    auto* link = qobject_cast<QLabel*>(watched);
    if (link && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease) &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        const bool pressed = event->type() == QEvent::MouseButtonPress;
        setTextColour(link, pressed ? "red" : "blue");
        // The link opens only when the button is released inside it, so releasing after dragging
        // off does nothing.
        if (!pressed && link->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint())) {
            QDesktopServices::openUrl(QUrl(link->property("target").toString()));
        }
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmVantrelAbout::centre(QLabel* label, int top) {
    label->adjustSize();
    label->move((width() - label->width()) / 2, top);
}

void TfrmVantrelAbout::showEvent(QShowEvent* event) {
    // A null program icon falls back to the style's desktop icon.
    const QIcon icon =
        programIcon_.isNull() ? style()->standardIcon(QStyle::SP_DesktopIcon) : programIcon_;
    imgIcon->setPixmap(icon.pixmap(32, 32));
    lblTitle->setText(Title);
    lblVersion->setText(QStringLiteral("Version ") + Version);
    lblCopyright->setText(QStringLiteral("Copyright \u00A9 %1 %2. All rights reserved.").arg(Year, Maker::SiteName));
    // The rows are centred once so that the fitting measures the labels where they will stand,
    // then again because fitting may change the dialog's height and the label sizes.
    centreTexts();
    FitDialogToItsFont(this);
    centreTexts();
    QDialog::showEvent(event);
}

void TfrmVantrelAbout::centreTexts() {
    // The rows' places follow the dialog's scale.
    const double scale = height() / 194.0;
    centre(lblTitle, int(27 * scale));
    // The icon stays 10 pixels left of the centred title and keeps its own height.
    imgIcon->move(lblTitle->x() - imgIcon->width() - 10, imgIcon->y());
    centre(lblVersion, int(56 * scale));
    centre(lblCopyright, int(73 * scale));
}

} // namespace vantrel
