/*
 * Moves a stack of WizardPage widgets through their property-sheet hooks and keeps the wizard
 * buttons in step with them. Clicks reach pressNext, pressBack and pressCancel, which ask the
 * active page first and only then call moveBy or setActivePage. setActivePage calls onKillActive
 * on the old page, onInitDialog once per page, then onSetActive, and rolls back when the new page
 * refuses. active_ stays -1 until a page is first activated, and each page's initialized_ flag
 * records that it has been shown.
 */
#include "wizard/WizardSheet.h"

#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "gui/Controls.h"
#include "gui/UiText.h"
#include "wizard/WizardPage.h"

namespace corvane {

namespace {

// The wizard's standard button texts are Qt's own, so Qt's translations cover them.
QString wizardText(const char* text) { return QCoreApplication::translate("QWizard", text); }

// Auto-default is turned off so that moving focus between buttons does not shift which button is
// the default; Next is made default below.
QPushButton* makeButton(QWidget* parent, int id, const QString& text) {
    auto* button = new QPushButton(text, parent);
    nameControl(button, id, text);
    button->setAutoDefault(false);
    return button;
}

}  // namespace

WizardSheet::WizardSheet(QWidget* parent) : QWidget(parent) {
    stack_ = new QStackedWidget(this);
    line_ = new QFrame(this);
    line_->setObjectName(controlName(IDC_SHEET_LINE));
    line_->setFrameShape(QFrame::HLine);
    line_->setFrameShadow(QFrame::Sunken);

    back_ = makeButton(this, ID_WIZBACK, wizardText("< &Back"));
    next_ = makeButton(this, ID_WIZNEXT, wizardText("&Next >"));
    finish_ = makeButton(this, ID_WIZFINISH, wizardText("&Finish"));
    cancel_ = makeButton(this, IDC_SHEET_CANCEL, wizardText("Cancel"));
    help_ = makeButton(this, IDC_SHEET_HELP, wizardText("&Help"));
    next_->setDefault(true);
    finish_->hide();

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton* button : {back_, next_, finish_, cancel_, help_}) buttons->addWidget(button);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(stack_, 1);
    layout->addWidget(line_);
    layout->addLayout(buttons);

    connect(back_, &QPushButton::clicked, this, [this] { pressBack(); });
    connect(next_, &QPushButton::clicked, this, [this] { pressNext(); });
    connect(cancel_, &QPushButton::clicked, this, [this] { pressCancel(); });
    connect(help_, &QPushButton::clicked, this, [this] { onHelp(); });
}

void WizardSheet::addPage(WizardPage* page) {
    pages_.push_back(page);
    stack_->addWidget(page);
}

bool WizardSheet::setActivePage(const WizardPage* page) {
    for (int i = 0; i < pageCount(); ++i)
        if (pages_[static_cast<size_t>(i)] == page) return setActivePage(i);
    return false;
}

bool WizardSheet::setActivePage(int index) {
    if (index < 0 || index >= pageCount()) return false;
    WizardPage* target = page(index);
    if (active_ == index) {
        // Activating the active page again runs its activation once more, as a sheet does.
        return target->onSetActive();
    }
    // If the leaving page refuses, nothing has changed yet. On the very first activation there is
    // no current page to ask.
    if (WizardPage* current = activePage(); current && !current->onKillActive()) return false;
    // onInitDialog runs before the first onSetActive and only once, because the flag is set before
    // the hook runs.
    if (!target->initialized_) {
        target->initialized_ = true;
        target->onInitDialog();
    }
    // The stack shows the target before onSetActive runs, so the hook sees its own page as
    // current. A refusal restores active_ and the stack. When there was no previous page, only
    // active_ goes back to -1.
    const int previous = active_;
    active_ = index;
    stack_->setCurrentWidget(target);
    if (!target->onSetActive()) {
        active_ = previous;
        if (previous >= 0) stack_->setCurrentWidget(page(previous));
        return false;
    }
    return true;
}

// Each bit enables one button. For example, flags 3 enables Back and Next and disables Finish.
void WizardSheet::setWizardButtons(int flags) {
    flags_ = flags;
    back_->setEnabled(flags & PSWIZB_BACK);
    next_->setEnabled(flags & PSWIZB_NEXT);
    finish_->setEnabled(flags & PSWIZB_FINISH);
}

void WizardSheet::pressNext() {
    WizardPage* current = activePage();
    // Checking isEnabled means a call from a key or a page cannot get past a disabled Next.
    if (!current || !next_->isEnabled()) return;
    // Any result other than 0, such as -1, keeps the current page.
    if (current->onWizardNext() == 0) moveBy(+1);
}

void WizardSheet::pressBack() {
    WizardPage* current = activePage();
    if (!current || !back_->isEnabled()) return;
    if (current->onWizardBack() == 0) moveBy(-1);
}

void WizardSheet::pressCancel() {
    if (!cancel_->isEnabled()) return;
    // The cancellation reaches every page that has been shown, the active one first.
    if (WizardPage* current = activePage()) current->onCancel();
    // The activePage() check skips the page that was already told, so each shown page gets
    // onCancel exactly once. Pages that were never initialised are not told.
    for (WizardPage* page : pages_)
        if (page != activePage() && page->initialized_) page->onCancel();
    onCancelled();
}

// A target outside the range is ignored. For example, Back from page 0 gives -1 and does nothing,
// and Next on the last page stays put.
void WizardSheet::moveBy(int step) {
    const int target = active_ + step;
    if (target >= 0 && target < pageCount()) setActivePage(target);
}

}  // namespace corvane
