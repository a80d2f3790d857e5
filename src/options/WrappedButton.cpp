/*
 * Pairs a button that has no text with a word-wrapped label that shows the text, has the button as
 * its buddy and passes left clicks to it through an event filter the label owns.
 */
#include "options/WrappedButton.h"

#include <QAbstractButton>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>

#include "gui/Controls.h"

namespace corvane {

namespace {

// A left click on the label clicks the button.
class ClickForwarder final : public QObject {
public:
    ClickForwarder(QAbstractButton* button, QObject* parent) : QObject(parent), button_(button) {}

protected:
    // Acts on release, as a button does; when the button is disabled, the event is passed on
    // unhandled.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && button_->isEnabled()) {
            button_->setFocus(Qt::MouseFocusReason);
            button_->click();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QAbstractButton* button_;
};

}  // namespace

QHBoxLayout* withWrappedText(QAbstractButton* button, int id, const QString& text) {
    QWidget* parent = button->parentWidget();
    // Only the text's first line names the control; the label shows the whole text.
    nameControl(button, id, text.section(QLatin1Char('\n'), 0, 0));
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setBuddy(button);
    label->installEventFilter(new ClickForwarder(button, label));
    auto* row = new QHBoxLayout;
    // Top alignment keeps the button beside the label's first line when the text wraps.
    row->addWidget(button, 0, Qt::AlignTop);
    row->addWidget(label, 1);
    return row;
}

}  // namespace corvane
