/*
 * Toggles a program-wide wait cursor and, when given, disables a control while busy.
 */
#include "busy_cursor.h"

#include <QApplication>
#include <QWidget>

namespace TSysKit {

void SetBusy(bool busy, QWidget* control) {
    if (control) {
        control->setEnabled(!busy);
    }
    if (busy) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
    } else {
        // Pops every stacked override, so one idle call undoes several busy calls.
        while (QApplication::overrideCursor()) {
            QApplication::restoreOverrideCursor();
        }
    }
    QCoreApplication::processEvents();
}

} // namespace TSysKit
