/*
 * Shows a Prompt as a modal QMessageBox. The button set and icon are mapped to Qt's equivalents,
 * the box runs its own event loop, and the pressed button is mapped back to the ID answer codes
 * that the Prompt interface returns.
 */
#include "gui/QtPrompt.h"

#include <QMessageBox>
#include <QString>

namespace corvane {

namespace {

QMessageBox::StandardButtons ButtonsOf(PromptButtons buttons) {
    switch (buttons) {
    case PromptButtons::Ok: return QMessageBox::Ok;
    case PromptButtons::OkCancel: return QMessageBox::Ok | QMessageBox::Cancel;
    case PromptButtons::AbortRetryIgnore: return QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore;
    case PromptButtons::YesNoCancel: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case PromptButtons::YesNo: return QMessageBox::Yes | QMessageBox::No;
    case PromptButtons::RetryCancel: return QMessageBox::Retry | QMessageBox::Cancel;
    }
    // Reached only for a value outside the enumerators.
    return QMessageBox::Ok;
}

QMessageBox::Icon IconOf(PromptIcon icon) {
    switch (icon) {
    case PromptIcon::None: return QMessageBox::NoIcon;
    case PromptIcon::Error: return QMessageBox::Critical;
    case PromptIcon::Question: return QMessageBox::Question;
    case PromptIcon::Warning: return QMessageBox::Warning;
    case PromptIcon::Information: return QMessageBox::Information;
    }
    return QMessageBox::NoIcon;
}

int AnswerOf(int button, PromptButtons buttons) {
    switch (button) {
    case QMessageBox::Ok: return IDOK;
    case QMessageBox::Cancel: return IDCANCEL;
    case QMessageBox::Abort: return IDABORT;
    case QMessageBox::Retry: return IDRETRY;
    case QMessageBox::Ignore: return IDIGNORE;
    case QMessageBox::Yes: return IDYES;
    case QMessageBox::No: return IDNO;
    default:  // closed without a button: what Escape means for these buttons
        // Closing an Ok box answers IDOK, closing a YesNo box answers IDNO, and closing any other
        // set answers IDCANCEL.
        return buttons == PromptButtons::Ok ? IDOK : buttons == PromptButtons::YesNo ? IDNO : IDCANCEL;
    }
}

}  // namespace

int QtPrompt::ask(const std::string& text, const std::string& caption, PromptButtons buttons, PromptIcon icon) {
    QMessageBox box(IconOf(icon), QString::fromStdString(caption), QString::fromStdString(text), ButtonsOf(buttons));
    // exec blocks until the box closes and returns the standard button that was pressed.
    return AnswerOf(box.exec(), buttons);
}

}  // namespace corvane
