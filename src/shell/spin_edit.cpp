/*
 * A QSpinBox whose validator accepts any number while the user types. CurrentValue turns the text
 * into a value inside the range, fixup writes that value back, and the focus handlers save the
 * text when an edit starts and, on leaving, either restore it or commit the clamped value.
 */
#include "spin_edit.h"

#include <QLineEdit>

#include <algorithm>

namespace vantrel {

TSpinEdit::TSpinEdit(QWidget* parent) : QSpinBox(parent) {
    setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    setKeyboardTracking(true);
}

int TSpinEdit::CurrentValue() const {
    bool isNumber = false;
    // With a range of 1 to 65535, "abc" gives 1 and "70000" gives 65535.
    const qlonglong typed = lineEdit()->text().trimmed().toLongLong(&isNumber);
    if (!isNumber) {
        return minimum();
    }
    return static_cast<int>(std::clamp<qlonglong>(typed, minimum(), maximum()));
}

QValidator::State TSpinEdit::validate(QString& input, int&) const {
    const QString text = input.trimmed();
    // An empty box and a lone "-" stay Intermediate so that the user can go on typing.
    if (text.isEmpty() || text == QLatin1String("-")) {
        return QValidator::Intermediate;
    }
    bool isNumber = false;
    const qlonglong value = text.toLongLong(&isNumber);
    if (!isNumber) {
        return QValidator::Invalid;
    }
    // Out-of-range numbers are Intermediate rather than Invalid, so the keystroke is kept; fixup
    // later clamps them.
    return value >= minimum() && value <= maximum() ? QValidator::Acceptable : QValidator::Intermediate;
}

void TSpinEdit::fixup(QString& input) const {
    // Empty text is left alone so that focusOutEvent can restore the saved text.
    if (!input.trimmed().isEmpty()) {
        input = QString::number(CurrentValue());
    }
}

void TSpinEdit::focusInEvent(QFocusEvent* event) {
    textBeforeEdit_ = lineEdit()->text();
    QSpinBox::focusInEvent(event);
}

void TSpinEdit::focusOutEvent(QFocusEvent* event) {
    if (lineEdit()->text().trimmed().isEmpty()) {
        lineEdit()->setText(textBeforeEdit_); // an emptied box undoes its edit
    } else {
        setValue(CurrentValue());
    }
    QSpinBox::focusOutEvent(event);
}

} // namespace vantrel
