/*
 * Forwards each message posted to the page's relay to its virtual onMessage.
 */
#include "wizard/WizardPage.h"

namespace corvane {

WizardPage::WizardPage(QWidget* parent)
    : QWidget(parent),
      relay_([this](unsigned message, uintptr_t wParam, intptr_t lParam) { onMessage(message, wParam, lParam); }) {}

}  // namespace corvane
