/*
 * Shows a "not yet implemented" notice and aborts the current action silently.
 */
#include "extras/KitErrors.h"

#include "platform/desktop/PlainMessageBox.h"

#include <QApplication>

namespace cb::extras {

void NotImplementedStop() {
    // Without a QApplication no box is shown, but the abort is still thrown.
    if (qApp) {
        while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
        cb::os::PlainMessageBox(nullptr, QMessageBox::Information, QApplication::applicationDisplayName(),
                                QStringLiteral("Function not yet implemented"));
    }
    throw EKitAbort();
}

}  // namespace cb::extras
