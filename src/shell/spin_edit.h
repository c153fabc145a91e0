#pragma once

#include <QSpinBox>

namespace vantrel {

// An integer box with up and down buttons that takes any typed number: when the focus leaves it,
// a number outside the range becomes the nearest bound, a text that is no number the minimum, and
// an emptied box gets back the text it had before the edit.
class TSpinEdit : public QSpinBox {
    Q_OBJECT
public:
    explicit TSpinEdit(QWidget* parent = nullptr);

    // The value that the text stands for now, by the rules above.
    int CurrentValue() const;

protected:
    QValidator::State validate(QString& input, int& position) const override;
    void fixup(QString& input) const override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QString textBeforeEdit_;
};

} // namespace vantrel
