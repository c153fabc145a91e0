/*
 * Builds the Rebrand dialog from widgets at fixed positions, fills it from Values each time it is
 * shown, and, once the user confirms Go!, writes the widgets back into Values and accepts. Check
 * boxes map to Values strings through "1" and "0" and the address combo through its item index.
 * The icon and splash boxes go through existingFile, so a stored path stays unless the box names a
 * file that exists. The caller sets Values before showing the dialog and reads it after an
 * accepted exec; Cancel leaves it as it was. PickOpenFile is the file dialog behind the icon
 * button.
 */
#include "brand_form.h"

#include "../config/directories.h"
#include "../config/file_ops.h"
#include "../shell/spin_edit.h"
#include "../splash/dialog_fit.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

namespace vantrel {
namespace {

// Any value but "0" counts as on, so an empty or missing setting checks the box.
bool flagOn(const QString& value) {
    return value != QLatin1String("0");
}

// The reverse of flagOn for storing: only "1" or "0" is written.
QString flag(const QCheckBox* box) {
    return box->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
}

// The expanded path of the box's file, or empty when no such file exists.
QString existingFile(const QLineEdit* box) {
    // The text is trimmed first, so a path typed with blanks around it still matches; a blank box
    // gives an empty result without looking at the file system.
    const QString typed = box->text().trimmed();
    return !typed.isEmpty() && TSysKit::FileExists(TSysKit::ExpandFromAppDir(typed))
               ? TSysKit::ExpandFromAppDir(typed)
               : QString();
}

// A sunken box frame at an absolute rectangle; it groups the widgets drawn over it visually but is
// not their parent.
QFrame* bevel(QWidget* parent, const char* name, const QRect& place) {
    auto* frame = new QFrame(parent);
    frame->setObjectName(QLatin1String(name));
    frame->setFrameStyle(QFrame::Box | QFrame::Sunken);
    frame->setGeometry(place);
    return frame;
}

} // namespace

TfrmBrand::TfrmBrand(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmBrand"));
    setWindowTitle(QStringLiteral("Rebrand"));
    setFont(QFont(QStringLiteral("DejaVu Sans"), 8));
    // Every child below is placed by absolute coordinates inside this size, so moving one means
    // checking its neighbours by hand.
    setFixedSize(445, 344);

    bvlApp = bevel(this, "bvlApp", {8, 8, 428, 235});
    label("lblAppTitle", QStringLiteral("Enter a name for your product (optional):"), 20, 18);
    edtTitle = new QLineEdit(this);
    edtTitle->setObjectName(QStringLiteral("edtTitle"));
    edtTitle->setGeometry(20, 34, 404, 21);
    label("lblAppIcon", QStringLiteral("Select an icon for your product (optional):"), 20, 59);
    edtIcon = new QLineEdit(this);
    edtIcon->setObjectName(QStringLiteral("edtIcon"));
    edtIcon->setGeometry(20, 74, 375, 21);
    // Folder buttons sit at x 399, just right of the 375-wide path boxes that start at x 20, with
    // their top two pixels above the box's.
    auto picker = [this](const char* name, const QString& hint, int top) {
        auto* button = new QToolButton(this);
        button->setObjectName(QLatin1String(name));
        button->setAutoRaise(true);
        button->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
        button->setToolTip(hint);
        button->setGeometry(399, top, 25, 23);
        return button;
    };
    btnSelectIcon = picker("btnSelectIcon", QStringLiteral("Click here to select an icon for your product"), 72);
    connect(btnSelectIcon, &QToolButton::clicked, this, &TfrmBrand::btnSelectIconClick);
    label("Label1", QStringLiteral("Select an image in BMP, JPG or PNG format for splash screen (optional):"), 20, 100);
    edtImage = new QLineEdit(this);
    edtImage->setObjectName(QStringLiteral("edtImage"));
    edtImage->setGeometry(20, 116, 375, 21);
    btnSelectImage = picker("btnSelectImage", QStringLiteral("Click here to select an image for splash screen"), 114);
    connect(btnSelectImage, &QToolButton::clicked, this, &TfrmBrand::btnSelectImageClick);

    chkToolbar = checkBox("chkToolbar", QStringLiteral("Show toolbar and address bar"), 20, 147);
    chkStatusbar = checkBox("chkStatusbar", QStringLiteral("Show status bar"), 226, 147);
    chkTrayIcon = checkBox("chkTrayIcon", QStringLiteral("Show icon in the system tray"), 20, 170);
    chkFullScreen = checkBox("chkFullScreen", QStringLiteral("Start up in full screen mode"), 226, 170);
    // Only informs: the web server and PHP always go with the copy.
    CheckBox1 = checkBox("CheckBox1", {}, 20, 194);
    CheckBox1->setChecked(true);
    CheckBox1->setEnabled(false);
    // Because the caption is its own widget, it stays enabled while the box beside it is disabled.
    label("Label2", QStringLiteral("Include Apache and PHP"), 38, 195);
    chkIncludeMySQL = checkBox("chkIncludeMySQL", QStringLiteral("Include MySQL"), 226, 194);
    chkCopyFiles = checkBox("chkCopyFiles",
                            QStringLiteral("Copy website files from CD/DVD to hard disk on startup so PHP can write files"),
                            20, 218);

    Bevel1 = bevel(this, "Bevel1", {8, 249, 428, 55});
    label("lblIP", QStringLiteral("IP address:"), 20, 256);
    cboIP = new QComboBox(this);
    cboIP->setObjectName(QStringLiteral("cboIP"));
    cboIP->addItems({QStringLiteral("127.0.0.1"), QStringLiteral("0.0.0.0")});
    cboIP->setGeometry(20, 271, 198, 21);
    label("Label7", QStringLiteral("Port (1 - 65535):"), 226, 256);
    SpinEdit1 = new TSpinEdit(this);
    SpinEdit1->setObjectName(QStringLiteral("SpinEdit1"));
    // The range matches the label; BrandValues::port starts at 80.
    SpinEdit1->setRange(1, 65535);
    SpinEdit1->setGeometry(226, 270, 198, 22);

    label("Label5", QStringLiteral("NOTE: Click the Go! button to get rebranded software."), 8, 317);
    btnOK = new QPushButton(QStringLiteral("&Go!"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setGeometry(282, 312, 74, 23);
    btnOK->setDefault(true);
    connect(btnOK, &QPushButton::clicked, this, &TfrmBrand::btnOKClick);
    btnCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setGeometry(362, 312, 74, 23);
    // Cancel only rejects, so Values keeps whatever the caller put there.
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Runs last, once every child exists.
    FitDialogToItsFont(this);
}

// Labels and check boxes are parented to the dialog, which owns and deletes them; adjustSize after
// move sizes each to its text, so no width is set by hand.
QLabel* TfrmBrand::label(const char* name, const QString& text, int left, int top) {
    auto* label = new QLabel(text, this);
    label->setObjectName(QLatin1String(name));
    label->move(left, top);
    label->adjustSize();
    return label;
}

QCheckBox* TfrmBrand::checkBox(const char* name, const QString& text, int left, int top) {
    auto* box = new QCheckBox(text, this);
    box->setObjectName(QLatin1String(name));
    box->move(left, top);
    box->adjustSize();
    return box;
}

// Static, so it can be called without a dialog; lines are separated by CRLF and %1 takes the
// output folder unchanged.
QString TfrmBrand::ConfirmationText(const QString& outputFolder) {
    return QStringLiteral("Your rebranded Vantrel will be saved to a default folder:\r\n%1\r\n\r\n"
                          "The default folder will automatically open when the rebranding is finished.\r\n\r\n"
                          "This may take a few minutes. Click OK to continue.")
        .arg(outputFolder);
}

// Runs on every show, so changes made to Values between two shows appear the next time.
void TfrmBrand::showEvent(QShowEvent* event) {
    edtTitle->setText(Values.title);
    // A stored path whose file no longer exists shows as an empty box rather than as the old path.
    edtIcon->setText(TSysKit::FileExists(Values.iconfile) ? Values.iconfile : QString());
    edtImage->setText(TSysKit::FileExists(Values.splashfilename) ? Values.splashfilename : QString());
    chkToolbar->setChecked(flagOn(Values.toolbar));
    chkStatusbar->setChecked(flagOn(Values.statusbar));
    chkTrayIcon->setChecked(flagOn(Values.trayicon));
    chkFullScreen->setChecked(flagOn(Values.fullscreen));
    chkCopyFiles->setChecked(flagOn(Values.copyfilestoharddisk));
    chkIncludeMySQL->setChecked(flagOn(Values.includemysql));
    cboIP->setCurrentIndex(Values.ip == QLatin1String("127.0.0.1") ? 0 : 1);
    SpinEdit1->setValue(Values.port);
    QDialog::showEvent(event);
}

void TfrmBrand::btnOKClick() {
    // Confirmation comes before any write: answering Cancel returns with the dialog still open and
    // Values untouched.
    if (QMessageBox::question(this, QStringLiteral("Confirm"), ConfirmationText(Values.outputdir),
                              QMessageBox::Ok | QMessageBox::Cancel) != QMessageBox::Ok) {
        return;
    }
    // Image and icon change only when their box names an existing file; a cleared box or a
    // mistyped path keeps the previous value.
    if (const QString image = existingFile(edtImage); !image.isEmpty()) {
        Values.splashfilename = image;
    }
    // The title is always taken, trimmed, so it can be cleared, unlike the two paths.
    Values.title = edtTitle->text().trimmed();
    if (const QString icon = existingFile(edtIcon); !icon.isEmpty()) {
        Values.iconfile = icon;
    }
    Values.toolbar = flag(chkToolbar);
    Values.statusbar = flag(chkStatusbar);
    Values.trayicon = flag(chkTrayIcon);
    Values.fullscreen = flag(chkFullScreen);
    Values.copyfilestoharddisk = flag(chkCopyFiles);
    Values.includemysql = flag(chkIncludeMySQL);
    // Index 1 is stored as "all", not as the item text.
    Values.ip = cboIP->currentIndex() == 0 ? QStringLiteral("127.0.0.1") : QStringLiteral("all");
    Values.port = SpinEdit1->CurrentValue();
    accept();
}

void TfrmBrand::btnSelectIconClick() {
    // The picker starts at the box's file only when that file exists; on cancel the box keeps its
    // text.
    QString path = existingFile(edtIcon);
    if (TSysKit::PickOpenFile(path, QStringLiteral(".ico"))) {
        edtIcon->setText(path);
    }
}

void TfrmBrand::btnSelectImageClick() {
    // One filter entry covering all four extensions, in the Qt form "description (patterns)".
    const QString filter = QStringLiteral("*.bmp;*.jpg;*.jpeg;*.png (*.bmp *.jpg *.jpeg *.png)");
    // An empty result means the user cancelled, so the box is left as it was.
    const QString chosen = QFileDialog::getOpenFileName(this, {}, existingFile(edtImage), filter);
    if (!chosen.isEmpty()) {
        edtImage->setText(chosen);
    }
}

} // namespace vantrel

bool TSysKit::PickOpenFile(QString& path, const QString& defaultExtension) {
    // Modal over whichever window is active, so callers need no widget at hand.
    QFileDialog dialog(QApplication::activeWindow());
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    if (defaultExtension.isEmpty()) {
        dialog.setNameFilter(QStringLiteral("*.*"));
    } else {
        // The extension is expected with its dot: ".ico" gives the default suffix "ico" and the
        // filter "*.ico (*.ico)".
        dialog.setDefaultSuffix(defaultExtension.mid(1));
        dialog.setNameFilter(QStringLiteral("*%1 (*%1)").arg(defaultExtension));
    }
    if (FileExists(path)) {
        dialog.selectFile(path);
    }
    // On cancel or with nothing selected, path is left as passed in.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return false;
    }
    path = dialog.selectedFiles().constFirst();
    return true;
}
