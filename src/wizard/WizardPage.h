// One page of a WizardSheet. The sheet calls these hooks the way a property sheet in
// wizard mode calls its pages; posted messages for the page arrive in onMessage.
#pragma once

#include <QWidget>

#include <cstdint>

#include "gui/MessageRelay.h"

namespace corvane {

class WizardSheet;

class WizardPage : public QWidget {
public:
    explicit WizardPage(QWidget* parent = nullptr);

    // Where workers post results for this page (MessageTarget of the page's "window").
    MessageTarget* target() { return &relay_; }

    // Called once, before the page is first shown.
    virtual void onInitDialog() {}
    // The page becomes active; false keeps the previous page.
    virtual bool onSetActive() { return true; }
    // The page stops being active; false keeps it active.
    virtual bool onKillActive() { return true; }
    // The sheet's Next button; -1 stays on the page, 0 moves to the next page.
    virtual int onWizardNext() { return 0; }
    // The sheet's Back button; -1 stays, 0 moves to the previous page.
    virtual int onWizardBack() { return 0; }
    // The wizard is being cancelled; every page that was shown is told once.
    virtual void onCancel() {}
    // A message posted to target().
    virtual void onMessage(unsigned message, uintptr_t wParam, intptr_t lParam) {
        (void)message, (void)wParam, (void)lParam;
    }

private:
    friend class WizardSheet;
    MessageRelay relay_;
    bool initialized_ = false;
};

}  // namespace corvane
