/*
 * Options page with two checkboxes: start with the desktop session, and connect silently at start.
 * refresh loads both from ConfigDocument. applyEnablingRule then unchecks and disables the silent
 * option unless auto-start is checked and at least one saved user exists. write stores both
 * values. A click on either box marks the page modified.
 */
#include "options/COptAutoStart.h"

#include <QCheckBox>
#include <QLabel>
#include <QVBoxLayout>

#include <string>
#include <vector>

#include "config/ConfigDocument.h"
#include "gui/Controls.h"
#include "gui/UiText.h"

namespace corvane {

namespace {
constexpr unsigned IDS_SILENT_RULES = 2801;
constexpr unsigned IDS_CAPTION = 15111;
constexpr unsigned IDS_AUTORUN = 15112;
constexpr unsigned IDS_AUTORUN_NOTE = 15113;
constexpr unsigned IDS_SILENT = 15114;

QLabel* wrappedLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    // The left margin indents each note under the checkbox it explains.
    label->setContentsMargins(16, 0, 0, 0);
    return label;
}
}  // namespace

COptAutoStart::COptAutoStart(ConfigDocument& config) : COptPage(config, uiText(IDS_CAPTION)) {
    autorun_ = new QCheckBox(uiText(IDS_AUTORUN), this);
    nameControl(autorun_, kAutorunId, uiText(IDS_AUTORUN));
    silent_ = new QCheckBox(uiText(IDS_SILENT), this);
    nameControl(silent_, kSilentId, uiText(IDS_SILENT));
    silentText_ = wrappedLabel(uiText(IDS_SILENT_RULES), this);
    nameControl(silentText_, kSilentTextId);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(autorun_);
    layout->addWidget(wrappedLabel(uiText(IDS_AUTORUN_NOTE), this));
    layout->addSpacing(8);
    layout->addWidget(silent_);
    layout->addWidget(silentText_);
    layout->addStretch();

    connect(autorun_, &QCheckBox::clicked, this, [this] {
        // Unchecking auto-start here also unchecks and disables the silent option before the
        // change is recorded.
        applyEnablingRule();
        markModified();
    });
    connect(silent_, &QCheckBox::clicked, this, [this] { markModified(); });
}

void COptAutoStart::refresh() {
    autorun_->setChecked(config_.GetAutorunEnabled());
    silent_->setChecked(config_.GetAutorunSilent());
    applyEnablingRule();
}

void COptAutoStart::applyEnablingRule() {
    std::vector<std::string> users;
    int lastUsed = 0;
    // ListSavedUsers fills lastUsed as well, but only whether the user list is empty matters here.
    config_.ListSavedUsers(users, lastUsed);
    const bool offered = !users.empty() && autorun_->isChecked();
    if (!offered) silent_->setChecked(false);
    silent_->setEnabled(offered);
    silentText_->setEnabled(offered);
}

bool COptAutoStart::differs() {
    return autorun_->isChecked() != config_.GetAutorunEnabled() || silent_->isChecked() != config_.GetAutorunSilent();
}

bool COptAutoStart::write() {
    // Writes or removes the desktop's auto-start entry at once.
    config_.SetAutorunEnabled(autorun_->isChecked());
    // A disabled silent box always stores false.
    config_.SetAutorunSilent(silent_->isEnabled() && silent_->isChecked());
    return true;
}

}  // namespace corvane
