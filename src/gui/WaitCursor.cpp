/*
 * Sets or restores Qt's application-wide override cursor, recording in shown_ whether this holder
 * has pushed one.
 */
#include "gui/WaitCursor.h"

#include <QApplication>

namespace corvane {

void WaitCursor::set(bool wait) {
    // Qt stacks override cursors, so each push must be matched by exactly one restore; returning
    // early keeps that pairing.
    if (wait == shown_) return;
    shown_ = wait;
    if (wait)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

}  // namespace corvane
