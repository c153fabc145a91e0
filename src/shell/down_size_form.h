#pragma once

#include <QDialog>
#include <QList>

class QCheckBox;
class QPushButton;

namespace vantrel {

// Down Size: which optional server components to delete from the installation, one check box
// per group, grouped as database servers, loaders, extensions and phpMyAdmin. A group that has
// nothing in the application folder is offered disabled.
class TfrmDownSize : public QDialog {
    Q_OBJECT
public:
    explicit TfrmDownSize(const QString& appDir, QWidget* parent = nullptr);

    // The sixteen flags of the down-size mode, in order: "1" deletes, "0" keeps.
    QStringList Flags() const;

    QList<QCheckBox*> CheckBoxes;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void CheckBoxClick();
};

} // namespace vantrel
