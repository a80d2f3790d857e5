/*
 * Gives a control its numeric id as objectName and, when a label text is given, an accessible name
 * with the accelerator marker removed.
 */
#include "gui/Controls.h"

#include <QWidget>

#include "gui/UiText.h"

namespace corvane {

QString controlName(int id) { return QString::number(id); }

void nameControl(QWidget* control, int id, const QString& accessibleName) {
    control->setObjectName(controlName(id));
    if (!accessibleName.isEmpty()) control->setAccessibleName(withoutMnemonic(accessibleName));
}

}  // namespace corvane
