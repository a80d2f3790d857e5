/*
 * Edits one route item in a dialog, holding the item at open in start_ and the working copy in
 * edited_. When the focus leaves the host field for another control inside the dialog, a message
 * is posted and checkHost runs after the focus change: it resolves the name on a copy, refills the
 * mask choices that item allows, and shows the outcome through showItem. The network box and the
 * mask list change the mask of edited_ directly. OK is enabled only while edited_ differs from
 * start_ and validates, and the caller reads the result with editedItem after accept.
 */
#include "options/CRouteItem.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "base/Prompt.h"
#include "base/Strings.h"
#include "gui/Controls.h"
#include "gui/MessageRelay.h"
#include "gui/UiText.h"
#include "options/CTabEdit.h"

namespace corvane {

namespace {
constexpr unsigned IDS_INPUT_ERROR = 2905;
constexpr unsigned IDS_SETTINGS_CHANGED = 2906;
constexpr unsigned IDS_SETTINGS_CHANGED_CAPTION = 2907;
constexpr unsigned IDS_ADD = 2908;
constexpr unsigned IDS_EDIT = 2909;
constexpr unsigned IDS_ERROR = 2910;
constexpr unsigned IDS_FOUND = 2911;
constexpr unsigned IDS_CAPTION = 15151;
constexpr unsigned IDS_HOST = 15152;
constexpr unsigned IDS_NETWORK = 15153;
constexpr unsigned IDS_DEST = 15154;
constexpr unsigned IDS_FOUND_INITIAL = 15155;
constexpr unsigned IDS_CANCEL = 15156;
constexpr unsigned IDS_MASK = 15157;
// Posted to the dialog when the host field has lost the focus: the host check runs once the
// focus change is over, never in the middle of it.
constexpr unsigned MSG_HOST_LEFT = 1;
}  // namespace

CRouteItem::CRouteItem(Prompt& prompt, const RouteItem* modified, QWidget* parent)
    : QDialog(parent), prompt_(prompt), modifying_(modified != nullptr) {
    // For a new item both stay default-constructed.
    if (modified) start_ = edited_ = *modified;
    setWindowTitle(uiText(IDS_CAPTION));

    auto* hostLabel = new QLabel(uiText(IDS_HOST), this);
    host_ = new CTabEdit(this);
    nameControl(host_, kHostId, uiText(IDS_HOST));
    hostLabel->setBuddy(host_);
    network_ = new QCheckBox(uiText(IDS_NETWORK), this);
    nameControl(network_, kNetworkId, uiText(IDS_NETWORK));
    masks_ = new QComboBox(this);
    nameControl(masks_, kMaskId, uiText(IDS_MASK));
    destLabel_ = new QLabel(uiText(IDS_DEST), this);
    nameControl(destLabel_, kDestLabelId);
    dest_ = new QLabel(this);
    nameControl(dest_, kDestId);
    foundLabel_ = new QLabel(uiText(IDS_FOUND_INITIAL), this);
    nameControl(foundLabel_, kFoundLabelId);
    addresses_ = new QListWidget(this);
    nameControl(addresses_, kAddressesId, withoutMnemonic(uiText(IDS_FOUND_INITIAL)));
    foundLabel_->setBuddy(addresses_);
    ok_ = new QPushButton(uiText(modifying_ ? IDS_EDIT : IDS_ADD), this);
    nameControl(ok_, kOkId, ok_->text());
    cancel_ = new QPushButton(uiText(IDS_CANCEL), this);
    nameControl(cancel_, kCancelId, cancel_->text());
    // No default button: Enter never closes the dialog.
    for (QPushButton* button : {ok_, cancel_}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }

    auto* dest = new QHBoxLayout;
    dest->addWidget(destLabel_);
    dest->addWidget(dest_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(hostLabel);
    layout->addWidget(host_);
    layout->addWidget(network_);
    layout->addWidget(masks_);
    layout->addLayout(dest);
    layout->addWidget(foundLabel_);
    layout->addWidget(addresses_);
    layout->addLayout(buttons);

    // Posted messages come back here later; only MSG_HOST_LEFT is acted on.
    relay_ = new MessageRelay(
        [this](unsigned message, uintptr_t, intptr_t) {
            if (message == MSG_HOST_LEFT) checkHost();
        },
        this);
    // The connection is kept so the destructor can cut it before QDialog's destructor runs.
    focusWatch_ = connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        if (old == host_) focusLeftHost(now);
    });
    connect(network_, &QCheckBox::clicked, this, [this] { networkClicked(); });
    connect(masks_, &QComboBox::activated, this, [this] { maskChosen(); });
    connect(ok_, &QPushButton::clicked, this, [this] { okClicked(); });
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);

    // Start state for a new item: no mask choice, the destination and found-addresses captions
    // greyed, and OK off until a host check enables it.
    masks_->setEnabled(false);
    network_->setEnabled(true);
    network_->setChecked(false);
    for (QWidget* control : {static_cast<QWidget*>(destLabel_), static_cast<QWidget*>(dest_),
                             static_cast<QWidget*>(foundLabel_)})
        control->setEnabled(false);
    addresses_->setEnabled(true);
    ok_->setEnabled(false);
    // An existing item is shown at once; a new one waits for the first host check.
    if (modifying_) showItem();
}

void CRouteItem::fillMasks(RouteItem& item) {
    masks_->clear();
    // Entry 0 is always offered; the others only when the item accepts them. maskChosen treats
    // entry 0 as no network.
    masks_->addItem(QString::fromUtf8(NetmaskChoices[0].data(), NetmaskChoices[0].size()));
    for (size_t i = 1; i < NetmaskChoices.size(); ++i)
        if (item.checkNetmask(NetmaskChoices[i]))
            masks_->addItem(QString::fromUtf8(NetmaskChoices[i].data(), NetmaskChoices[i].size()));
}

void CRouteItem::selectMask(const std::string& mask) {
    for (int i = 0; i < masks_->count(); ++i) {
        // The first entry beginning with mask is chosen; without a match the selection is left as
        // it was.
        if (masks_->itemText(i).startsWith(QString::fromStdString(mask))) {
            masks_->setCurrentIndex(i);
            return;
        }
    }
}

CRouteItem::~CRouteItem() {
    // Hiding the dialog in QDialog's destructor moves the focus, when this object is no
    // longer a CRouteItem.
    disconnect(focusWatch_);
}

void CRouteItem::showItem() {
    host_->setText(QString::fromStdString(edited_.hostName()));
    // Filled here from edited_ only when empty; checkHost refills it for the new host.
    if (masks_->count() == 0) fillMasks(edited_);
    network_->setChecked(edited_.isNetwork());
    masks_->setEnabled(edited_.isNetwork());
    selectMask(edited_.netMask());
    for (QWidget* control : {static_cast<QWidget*>(destLabel_), static_cast<QWidget*>(dest_),
                             static_cast<QWidget*>(foundLabel_)})
        control->setEnabled(true);
    addresses_->clear();
    // A failed lookup shows its error in the address list and locks network and mask until a later
    // check succeeds.
    if (!edited_.lastError().empty()) {
        dest_->setText(QStringLiteral("---"));
        foundLabel_->setText(uiText(IDS_ERROR));
        addresses_->addItem(QString::fromStdString(edited_.lastError()));
        masks_->setEnabled(false);
        network_->setEnabled(false);
    } else {
        dest_->setText(QString::fromStdString(edited_.destAddr()));
        foundLabel_->setText(uiText(IDS_FOUND));
        addresses_->setEnabled(true);
        for (size_t i = 0; i < edited_.addressCount(); ++i)
            addresses_->addItem(QString::fromStdString(edited_.addressTextAt(i)));
        network_->setEnabled(true);
        masks_->setEnabled(network_->isChecked());
    }
}

void CRouteItem::updateOk() { ok_->setEnabled(!edited_.sameAs(start_) && edited_.validate(false)); }

void CRouteItem::focusLeftHost(QWidget* now) {
    // Cancel, the dialog itself, or a window outside the dialog: no check.
    if (!now || now == cancel_ || now == this || !isAncestorOf(now)) return;
    relay_->post(MSG_HOST_LEFT, 0, 0);
}

void CRouteItem::checkHost() {
    const std::string text = host_->text().toStdString();
    // An unchanged name is not resolved again, so tabbing through the field costs nothing.
    if (edited_.nameEquals(text)) return;
    // Works on a copy, but edited_ takes it either way, so a failed host replaces the item and
    // showItem shows its error.
    RouteItem copy = edited_;
    if (copy.setHostName(text)) {
        fillMasks(copy);
        // The notice appears only when the new host gives more than one address and is no network,
        // the old item was a network, and the old mask does not fit the new item.
        if (copy.addressCount() > 1 && !copy.isNetwork() && edited_.isNetwork() &&
            !copy.checkNetmask(edited_.netMask())) {
            prompt_.ask(formatString(IDS_SETTINGS_CHANGED, {copy.notice()}), loadString(IDS_SETTINGS_CHANGED_CAPTION),
                        PromptButtons::Ok, PromptIcon::None);
        }
        // On success the focus moves on to the network box; on failure it goes back to the host
        // field.
        network_->setFocus();
    } else {
        prompt_.ask(copy.lastError(), loadString(IDS_INPUT_ERROR), PromptButtons::Ok, PromptIcon::None);
        host_->setFocus();
    }
    edited_ = copy;
    showItem();
    updateOk();
}

void CRouteItem::okClicked() {
    // The host check of a field left by clicking here has not run yet: run it now and let the
    // user see its outcome instead of closing with the host that was there before.
    if (!edited_.nameEquals(host_->text().toStdString())) {
        checkHost();
        return;
    }
    // The host field matches edited_, so the caller's editedItem is what the dialog shows.
    accept();
}

void CRouteItem::networkClicked() {
    if (network_->isChecked()) {
        masks_->setEnabled(true);
        // Checking picks entry 1, the first choice after entry 0, and stores it as the mask.
        masks_->setCurrentIndex(1);
        masks_->setFocus();
        edited_.setNetmask(masks_->currentText().toStdString());
    } else {
        // Unchecking returns to the single-host mask and shows it in the list.
        edited_.setNetmask(kSingleHostMask);
        masks_->setEnabled(false);
        selectMask(std::string(kSingleHostMask));
    }
    // showItem runs last so the controls reflect the mask just set.
    updateOk();
    showItem();
}

void CRouteItem::maskChosen() {
    edited_.setNetmask(masks_->currentText().toStdString());
    // Entry 0 acts like unchecking the network box: the box clears and the list is locked.
    if (masks_->currentIndex() == 0) {
        network_->setChecked(false);
        masks_->setEnabled(false);
    }
    updateOk();
    showItem();
}

}  // namespace corvane
