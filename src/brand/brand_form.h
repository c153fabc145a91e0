#pragma once

#include "brand_values.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace vantrel {

class TSpinEdit;

// The Rebrand dialog: title, icon, splash picture, window and packaging options, address and port
// of the copy to build. It reads and writes no file; Go! confirms and takes the values back.
class TfrmBrand : public QDialog {
    Q_OBJECT
public:
    explicit TfrmBrand(QWidget* parent = nullptr);

    BrandValues Values;

    QFrame* bvlApp = nullptr;
    QLineEdit* edtTitle = nullptr;
    QLineEdit* edtIcon = nullptr;
    QToolButton* btnSelectIcon = nullptr;
    QLineEdit* edtImage = nullptr;
    QToolButton* btnSelectImage = nullptr;
    QCheckBox* chkToolbar = nullptr;
    QCheckBox* chkStatusbar = nullptr;
    QCheckBox* chkTrayIcon = nullptr;
    QCheckBox* chkFullScreen = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QCheckBox* chkIncludeMySQL = nullptr;
    QCheckBox* chkCopyFiles = nullptr;
    QFrame* Bevel1 = nullptr;
    QComboBox* cboIP = nullptr;
    TSpinEdit* SpinEdit1 = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

    static QString ConfirmationText(const QString& outputFolder);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLabel* label(const char* name, const QString& text, int left, int top);
    QCheckBox* checkBox(const char* name, const QString& text, int left, int top);
    void btnOKClick();
    void btnSelectIconClick();
    void btnSelectImageClick();
};

} // namespace vantrel

namespace TSysKit {

// A file-open dialog starting at the path when that file exists; the chosen file must exist. The
// filter is "*.*", or "*ext" for a default extension. True, with the path replaced, when the user
// confirmed.
bool PickOpenFile(QString& path, const QString& defaultExtension);

} // namespace TSysKit
