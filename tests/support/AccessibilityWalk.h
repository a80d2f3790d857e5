// Accessibility check for a window: every control a person operates (buttons, check and
// radio boxes, edits, combo boxes, sliders, lists, tab bars) needs an objectName (its control
// id) and an accessible name, and an enabled one must be reachable with the Tab key.
#pragma once

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTest>
#include <QTextEdit>
#include <QWidget>

#include <set>
#include <string>
#include <vector>

namespace corvane::testing {

// A control of its own, not an inner part of another one (a list's scroll bars and header,
// a combo box's popup list).
inline bool isOperatedControl(const QWidget* widget) {
    if (qobject_cast<const QScrollBar*>(widget) || qobject_cast<const QHeaderView*>(widget)) return false;
    for (const QWidget* up = widget->parentWidget(); up; up = up->parentWidget())
        if (qobject_cast<const QComboBox*>(up) || qobject_cast<const QAbstractSpinBox*>(up)) return false;
    return qobject_cast<const QAbstractButton*>(widget) || qobject_cast<const QLineEdit*>(widget) ||
           qobject_cast<const QTextEdit*>(widget) || qobject_cast<const QPlainTextEdit*>(widget) ||
           qobject_cast<const QComboBox*>(widget) || qobject_cast<const QAbstractSlider*>(widget) ||
           qobject_cast<const QAbstractItemView*>(widget) || qobject_cast<const QTabBar*>(widget) ||
           qobject_cast<const QAbstractSpinBox*>(widget);
}

// The name assistive technology reads for `widget` (its own, or its text or buddy label's).
inline QString accessibleNameOf(QWidget* widget) {
    if (QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget)) return face->text(QAccessible::Name);
    return widget->accessibleName();
}

inline std::string describe(const QWidget* widget) {
    return std::string(widget->metaObject()->className()) + " \"" + widget->objectName().toStdString() + "\"";
}

// The controls that received the focus while Tab was pressed round the whole window once.
inline std::set<QWidget*> tabReachable(QWidget* window) {
    std::set<QWidget*> reached;
    window->show();
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window)) return reached;
    if (!window->focusWidget()) {
        for (QWidget* w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain()) {
            if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)) {
                w->setFocus(Qt::TabFocusReason);
                break;
            }
        }
    }
    const auto steps = window->findChildren<QWidget*>().size() + 2;
    for (qsizetype i = 0; i < steps; ++i) {
        QWidget* focus = QApplication::focusWidget();
        if (!focus) break;
        reached.insert(focus);
        QTest::keyClick(focus, Qt::Key_Tab);
    }
    return reached;
}

// Every problem found, one line each; empty when the window passes.
inline std::vector<std::string> accessibilityProblems(QWidget* window) {
    std::vector<std::string> problems;
    const std::set<QWidget*> reached = tabReachable(window);
    // Tab enters a group of radio buttons at its checked one (Qt takes Tab focus from the
    // others); arrows move within it. Such a button counts as reached with its group.
    auto groupReached = [&](const QWidget* widget) {
        const auto* radio = qobject_cast<const QRadioButton*>(widget);
        if (!radio || !radio->autoExclusive()) return false;
        for (QWidget* other : reached)
            if (qobject_cast<QRadioButton*>(other) && other->parentWidget() == widget->parentWidget()) return true;
        return false;
    };
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(window) || !isOperatedControl(widget)) continue;
        if (widget->objectName().isEmpty()) problems.push_back(describe(widget) + ": no objectName");
        if (accessibleNameOf(widget).trimmed().isEmpty()) problems.push_back(describe(widget) + ": no accessible name");
        if (!(widget->focusPolicy() & Qt::TabFocus) && !groupReached(widget)) {
            problems.push_back(describe(widget) + ": does not take the focus from Tab");
        } else if (widget->isEnabled() && !reached.count(widget) && !groupReached(widget)) {
            problems.push_back(describe(widget) + ": not reachable with Tab");
        }
    }
    return problems;
}

}  // namespace corvane::testing
