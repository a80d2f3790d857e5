/*
 * Turns Return and Enter key presses into a plain Tab press handed to QLineEdit, so the focus
 * moves on; every other event passes through unchanged.
 */
#include "options/CTabEdit.h"

#include <QKeyEvent>

namespace corvane {

bool CTabEdit::event(QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
            return QLineEdit::event(&tab);
        }
    }
    return QLineEdit::event(event);
}

}  // namespace corvane
