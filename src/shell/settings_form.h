#pragma once

#include <QDialog>

class QComboBox;
class QFrame;
class QLabel;
class QPushButton;

namespace vantrel {

class TSpinEdit;

// Change IP Address or Port: the address the web server listens on (this computer only, or every
// address, stored as "all") and its port.
class TfrmSettings : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSettings(QWidget* parent = nullptr);

    QString IP;
    int Port = 0;

    QFrame* bvlServer = nullptr;
    QLabel* lblIP = nullptr;
    QComboBox* cboIP = nullptr;
    QLabel* lblPort = nullptr;
    TSpinEdit* SpinEdit1 = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void btnOKClick();
};

} // namespace vantrel
