/*
 * Builds a tabbed dialog whose pages follow the mask bits, and keeps Apply enabled exactly while
 * some page is modified, through each page's modified listener. Apply and OK apply the pages in
 * tab order and stop at the first refusal, showing that page; OK then saves the document and
 * closes. Cancel only rejects.
 */
#include "options/COptSheet.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "config/ConfigDocument.h"
#include "gui/Controls.h"
#include "gui/UiText.h"
#include "options/COptAuthServer.h"
#include "options/COptAutoStart.h"
#include "options/COptConnection.h"
#include "options/COptRouting.h"
#include "options/COptUser.h"

namespace corvane {

namespace {
constexpr unsigned IDS_SHEET_CAPTION = 2010;
}

COptSheet::COptSheet(ConfigDocument& config, Prompt& prompt, int pageMask, QWidget* parent)
    : QDialog(parent), config_(config) {
    setWindowTitle(uiText(IDS_SHEET_CAPTION));
    tabs_ = new QTabWidget(this);
    nameControl(tabs_, kTabsId);
    // Every page's tab stays in view: the sheet grows to fit them rather than scroll them.
    tabs_->setUsesScrollButtons(false);
    nameControl(tabs_->tabBar(), kTabsId, uiText(IDS_SHEET_CAPTION));
    buttons_ = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Apply, this);
    for (auto [which, id] : {std::pair{QDialogButtonBox::Ok, kOkId}, std::pair{QDialogButtonBox::Cancel, kCancelId},
                             std::pair{QDialogButtonBox::Apply, kApplyId}}) {
        QPushButton* button = buttons_->button(which);
        nameControl(button, id, button->text());
    }
    connect(buttons_->button(QDialogButtonBox::Ok), &QPushButton::clicked, this, [this] { pressOk(); });
    connect(buttons_->button(QDialogButtonBox::Apply), &QPushButton::clicked, this, [this] { pressApply(); });
    connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // Mask bits combine: kAllPages, 7, is 4 | 2 | 1 and adds all five pages, while a mask of 1
    // adds only the routing page.
    if (pageMask & kGeneralPages) {
        addPage(new COptConnection(config));
        addPage(new COptAutoStart(config));
        addPage(new COptUser(config));
    }
    // Kept so routesChanged can ask it; without the routing bit it stays null and routesChanged
    // answers false.
    if (pageMask & kRoutingPage) addPage(routing_ = new COptRouting(config, prompt));
    if (pageMask & kAuthServerPage) addPage(new COptAuthServer(config, prompt));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_);
    layout->addWidget(buttons_);
    // No page is modified yet, so this starts Apply disabled.
    updateApplyButton();
}

bool COptSheet::routesChanged() const { return routing_ && routing_->routesChanged(); }

void COptSheet::addPage(COptPage* page) {
    pages_.push_back(page);
    // addTab reparents the page into the tab widget, which then owns and deletes it.
    tabs_->addTab(page, page->caption());
    page->setModifiedListener([this] { updateApplyButton(); });
}

bool COptSheet::applyPages() {
    for (COptPage* page : pages_) {
        // Pages never shown answer true here without writing.
        if (page->apply()) continue;
        tabs_->setCurrentWidget(page);
        // Pages before the refusing one have already written; later ones are not applied.
        return false;
    }
    return true;
}

void COptSheet::updateApplyButton() {
    bool modified = false;
    for (const COptPage* page : pages_) modified = modified || page->isModified();
    buttons_->button(QDialogButtonBox::Apply)->setEnabled(modified);
}

void COptSheet::pressOk() {
    if (!applyPages()) return;
    // Saved only after every page applied.
    config_.Save();
    accept();
}

// Apply writes into the document only; the file is saved by OK.
void COptSheet::pressApply() { applyPages(); }

}  // namespace corvane
