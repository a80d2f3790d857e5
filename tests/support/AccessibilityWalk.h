// Walks a window's controls the way assistive technology and the keyboard meet them: every
// control a person operates must have an id (objectName), a name that is read out, and a
// place in the Tab order.
#pragma once

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QComboBox>
#include <QLineEdit>
#include <QTextEdit>
#include <QWidget>

#include <set>
#include <string>
#include <vector>

namespace corvane::testing {

inline bool isOperated(const QWidget* w) {
    // The line edit inside an editable combo box is reached through the box.
    if (qobject_cast<const QLineEdit*>(w) && qobject_cast<const QComboBox*>(w->parentWidget())) return false;
    return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLineEdit*>(w) ||
           qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSlider*>(w) ||
           qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QAbstractItemView*>(w) ||
           qobject_cast<const QTextEdit*>(w);
}

// One line per fault: "<class> '<objectName>': <what is missing>".
inline std::vector<std::string> accessibilityFaults(QWidget* window) {
    std::set<const QWidget*> inTabChain;
    for (QWidget* w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain())
        if (w->focusPolicy() & Qt::TabFocus) inTabChain.insert(w->focusProxy() ? w->focusProxy() : w);

    std::vector<std::string> faults;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!isOperated(w) || !w->isVisibleTo(window)) continue;
        // Scroll bars of lists belong to their view.
        if (qobject_cast<const QAbstractSlider*>(w) && qobject_cast<QAbstractItemView*>(w->parentWidget()->parentWidget()))
            continue;
        const std::string who = std::string(w->metaObject()->className()) + " '" + w->objectName().toStdString() + "'";
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(w);
        const QString name = accessible ? accessible->text(QAccessible::Name) : QString();
        if (w->objectName().isEmpty()) faults.push_back(who + ": no id");
        if (name.trimmed().isEmpty()) faults.push_back(who + ": no accessible name");
        if (!inTabChain.count(w)) faults.push_back(who + ": not reached with Tab");
    }
    return faults;
}

}  // namespace corvane::testing
