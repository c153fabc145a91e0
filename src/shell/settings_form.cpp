/*
 * Builds a fixed-size dialog with an address list and a port box. The caller sets IP and Port, and
 * on each show showEvent loads them into the controls and disables OK. Any change to a control
 * enables OK again. OK asks for confirmation and only then writes IP and Port back and accepts;
 * Cancel rejects and leaves both as they were.
 */
#include "settings_form.h"

#include "spin_edit.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

namespace vantrel {

TfrmSettings::TfrmSettings(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmSettings"));
    setWindowTitle(QStringLiteral("Change IP Address or Port"));
    setFont(QFont(QStringLiteral("DejaVu Sans"), 8));
    setFixedSize(291, 130);

    bvlServer = new QFrame(this);
    bvlServer->setObjectName(QStringLiteral("bvlServer"));
    bvlServer->setFrameStyle(QFrame::Box | QFrame::Sunken);
    bvlServer->setGeometry(8, 8, 275, 80);

    lblIP = new QLabel(QStringLiteral("IP address:"), this);
    lblIP->setObjectName(QStringLiteral("lblIP"));
    lblIP->setGeometry(20, 22, 100, 21);
    cboIP = new QComboBox(this);
    cboIP->setObjectName(QStringLiteral("cboIP"));
    cboIP->addItems({QStringLiteral("127.0.0.1"), QStringLiteral("0.0.0.0")});
    cboIP->setGeometry(128, 20, 143, 24);
    lblIP->setBuddy(cboIP);

    lblPort = new QLabel(QStringLiteral("Port (1 - 65535):"), this);
    lblPort->setObjectName(QStringLiteral("lblPort"));
    lblPort->setGeometry(20, 54, 100, 21);
    SpinEdit1 = new TSpinEdit(this);
    SpinEdit1->setObjectName(QStringLiteral("SpinEdit1"));
    SpinEdit1->setRange(1, 65535);
    SpinEdit1->setGeometry(128, 52, 143, 24);
    lblPort->setBuddy(SpinEdit1);

    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setGeometry(126, 98, 75, 25);
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setGeometry(208, 98, 75, 25);

    // Any change of either control allows OK.
    connect(cboIP, &QComboBox::currentIndexChanged, this, [this] { btnOK->setEnabled(true); });
    // textChanged fires on every keystroke, so typing enables OK even before the focus leaves the
    // box or the value is committed.
    connect(SpinEdit1, &QSpinBox::textChanged, this, [this] { btnOK->setEnabled(true); });
    connect(btnOK, &QPushButton::clicked, this, &TfrmSettings::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmSettings::showEvent(QShowEvent* event) {
    cboIP->setCurrentIndex(IP == QLatin1String("127.0.0.1") ? 0 : 1);
    SpinEdit1->setValue(Port);
    // OK starts disabled on every show, so confirming needs a change made during that showing.
    btnOK->setEnabled(false);
    QDialog::showEvent(event);
}

void TfrmSettings::btnOKClick() {
    // Answering No, or closing the question, keeps the dialog open with IP and Port unchanged.
    if (QMessageBox::question(this, QStringLiteral("Confirm"), QStringLiteral("Are you sure you want to do this?"),
                              QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes) {
        return;
    }
    IP = cboIP->currentIndex() == 0 ? QStringLiteral("127.0.0.1") : QStringLiteral("all");
    // CurrentValue reads the typed text rather than the committed value, so a number not yet
    // committed counts; it is clamped to 1 to 65535.
    Port = SpinEdit1->CurrentValue();
    accept();
}

} // namespace vantrel
