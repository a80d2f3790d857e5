// Naming of controls: each control's objectName is its numeric control id, so tests and
// accessibility tools find it; a control a person operates also gets an accessible name.
#pragma once

#include <QString>

class QWidget;

namespace corvane {

QString controlName(int id);

// Sets the objectName to `id` and the accessible name to `accessibleName` without its
// accelerator marker (left alone when empty).
void nameControl(QWidget* control, int id, const QString& accessibleName = {});

// The child of `parent` whose objectName is `id`, or null.
template <typename T>
T* findControl(const QWidget* parent, int id);

}  // namespace corvane

#include <QWidget>

template <typename T>
T* corvane::findControl(const QWidget* parent, int id) {
    return parent->findChild<T*>(controlName(id));
}
