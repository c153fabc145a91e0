/*
 * Builds the Down Size dialog: one check box per entry of DownSizeGroups, placed by index into
 * framed group boxes as Bevels lists them, with OK and Cancel below. A box is disabled when
 * DownSizeGroupIsPresent finds nothing for its group in the application folder. OK stays disabled
 * until at least one box is checked, and Flags reads the boxes back in list order as "1" or "0".
 */
#include "down_size_form.h"

#include "../app/down_size.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace vantrel {
namespace {

// The groups' places among the sixteen: database servers, loaders, extensions, phpMyAdmin.
const std::initializer_list<std::initializer_list<int>> Bevels = {
    {0, 1}, {2, 3}, {4, 5, 6, 7, 8, 9, 10, 11, 13, 14, 15}, {12}};

} // namespace

TfrmDownSize::TfrmDownSize(const QString& appDir, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmDownSize"));
    setWindowTitle(QStringLiteral("Down Size"));
    setFont(QFont(QStringLiteral("DejaVu Sans"), 8));
    // The boxes are appended in DownSizeGroups order, so a box's index in CheckBoxes is both the
    // index Bevels refers to and the position of its flag.
    for (const DownSizeGroup& group : DownSizeGroups) {
        auto* box = new QCheckBox(QLatin1String(group.caption));
        box->setObjectName(QLatin1String(group.checkBox));
        box->setEnabled(DownSizeGroupIsPresent(group, appDir));
        connect(box, &QCheckBox::clicked, this, &TfrmDownSize::CheckBoxClick);
        CheckBoxes.append(box);
    }
    auto* layout = new QVBoxLayout(this);
    for (const auto& bevel : Bevels) {
        auto* frame = new QGroupBox(this);
        auto* inside = new QVBoxLayout(frame);
        for (const int index : bevel) {
            inside->addWidget(CheckBoxes[index]);
        }
        layout->addWidget(frame);
    }
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // SetFixedSize pins the dialog to its layout's size hint, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TfrmDownSize::showEvent(QShowEvent* event) {
    // Sets OK's state from the boxes as they stand before the dialog appears.
    CheckBoxClick();
    QDialog::showEvent(event);
}

// OK only once something is to be deleted.
void TfrmDownSize::CheckBoxClick() {
    bool any = false;
    for (const QCheckBox* box : CheckBoxes) {
        any = any || box->isChecked();
    }
    btnOK->setEnabled(any);
}

QStringList TfrmDownSize::Flags() const {
    QStringList flags;
    for (const QCheckBox* box : CheckBoxes) {
        flags.append(box->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    }
    return flags;
}

} // namespace vantrel
