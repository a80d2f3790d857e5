/*
 * Runs the page protocol shared by all settings pages: the first show loads the controls, apply
 * writes only when they differ, and the listener fires only when the modified mark really changes.
 */
#include "options/COptPage.h"

namespace corvane {

COptPage::COptPage(ConfigDocument& config, const QString& caption) : config_(config), caption_(caption) {}

bool COptPage::apply() {
    if (!initialised_) return true;
    if (differs()) {
        if (!write()) return false;
        refresh();
    }
    setModified(false);
    return true;
}

void COptPage::setModified(bool modified) {
    if (modified == modified_) return;
    modified_ = modified;
    if (modifiedListener_) modifiedListener_();
}

void COptPage::showEvent(QShowEvent* event) {
    if (!initialised_) {
        initialised_ = true;
        refresh();
    }
    QWidget::showEvent(event);
}

}  // namespace corvane
