/*
 * Options page for choosing the authentication center: either the built-in default, or a specific
 * IPv4 address typed into a line edit. refresh loads the controls from ConfigDocument's center
 * host, differs compares the controls with it, and write validates and stores the choice. Clicking
 * a radio button marks the page modified and turns the address field on or off. An unusable
 * address makes write show a message, select the field and return false.
 */
#include "options/COptAuthServer.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "base/BuildSettings.h"
#include "base/Prompt.h"
#include "base/Strings.h"
#include "config/ConfigDocument.h"
#include "gui/Controls.h"
#include "gui/UiText.h"
#include "options/CenterAddress.h"
#include "options/WrappedButton.h"

namespace corvane {

namespace {
constexpr unsigned IDS_APP_TITLE = 2001;
constexpr unsigned IDS_INVALID_CENTER_ADDRESS = 3001;
constexpr unsigned IDS_CAPTION = 15131;
constexpr unsigned IDS_DEFAULT = 15132;
constexpr unsigned IDS_SPECIFIC = 15133;
constexpr unsigned IDS_ADDRESS = 15134;

QString dotted(uint32_t hostOrder) {
    return QStringLiteral("%1.%2.%3.%4")
        .arg(hostOrder >> 24)
        .arg((hostOrder >> 16) & 0xFF)
        .arg((hostOrder >> 8) & 0xFF)
        .arg(hostOrder & 0xFF);
}
}  // namespace

COptAuthServer::COptAuthServer(ConfigDocument& config, Prompt& prompt)
    : COptPage(config, uiText(IDS_CAPTION)), prompt_(prompt) {
    default_ = new QRadioButton(uiText(IDS_DEFAULT), this);
    nameControl(default_, kDefaultId, uiText(IDS_DEFAULT));
    specific_ = new QRadioButton(this);
    // The first line names the choice; the rest explains it.
    QHBoxLayout* specificRow = withWrappedText(specific_, kSpecificId, uiText(IDS_SPECIFIC));
    // section with start index 1 keeps everything from the second line on; the first line is
    // already the button's visible text.
    specific_->setAccessibleDescription(uiText(IDS_SPECIFIC).section(QLatin1Char('\n'), 1));
    addressLabel_ = new QLabel(uiText(IDS_ADDRESS), this);
    nameControl(addressLabel_, kAddressLabelId);
    addressLabel_->setAlignment(Qt::AlignCenter);
    address_ = new QLineEdit(this);
    nameControl(address_, kAddressId, uiText(IDS_ADDRESS));
    addressLabel_->setBuddy(address_);
    // Like an address control: four fields of digits and nothing else.
    address_->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]{0,3}(\\.[0-9]{0,3}){0,3}")), address_));
    address_->setMaxLength(15);
    // The address field stays disabled until refresh or a click on specific_ decides otherwise.
    enableAddress(false);

    auto* row = new QHBoxLayout;
    row->addWidget(addressLabel_);
    row->addWidget(address_);
    row->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(default_);
    layout->addLayout(specificRow);
    layout->addLayout(row);
    layout->addStretch();

    connect(default_, &QRadioButton::clicked, this, [this] {
        markModified();
        enableAddress(false);
        address_->clear();
    });
    connect(specific_, &QRadioButton::clicked, this, [this] {
        markModified();
        enableAddress(true);
        const std::string host = config_.GetCenterHost();
        address_->setText(isBuiltInCenterHost(host) ? QStringLiteral("0.0.0.0") : QString::fromStdString(host));
    });
    connect(address_, &QLineEdit::textEdited, this, [this] { markModified(); });
}

void COptAuthServer::enableAddress(bool enabled) {
    addressLabel_->setEnabled(enabled);
    address_->setEnabled(enabled);
}

void COptAuthServer::refresh() {
    const std::string host = config_.GetCenterHost();
    const bool builtIn = isBuiltInCenterHost(host);
    default_->setChecked(builtIn);
    specific_->setChecked(!builtIn);
    enableAddress(!builtIn);
    if (builtIn) {
        address_->clear();
    } else {
        // A host that is no dotted address shows as the address control's all-ones value.
        address_->setText(dotted(parseDottedAddress(host).value_or(0xFFFFFFFFu)));
    }
}

bool COptAuthServer::differs() {
    const std::string host = config_.GetCenterHost();
    const bool builtIn = isBuiltInCenterHost(host);
    // The page counts as changed when either button's state disagrees with whether the stored host
    // is built in.
    if (default_->isChecked() != builtIn || specific_->isChecked() == builtIn) return true;
    return specific_->isChecked() && address_->text().toStdString() != host;
}

bool COptAuthServer::write() {
    if (specific_->isChecked()) {
        const std::optional<uint32_t> address = parseDottedAddress(address_->text().toStdString());
        // Text that does not parse, or an address that isRefusedCenterAddress rejects, keeps the
        // page open: write returns false after showing the message.
        if (!address || isRefusedCenterAddress(*address)) {
            prompt_.ask(loadString(IDS_INVALID_CENTER_ADDRESS), loadString(IDS_APP_TITLE), PromptButtons::Ok,
                        PromptIcon::None);
            address_->setFocus();
            address_->selectAll();
            return false;
        }
        // Stored in the address control's own form, so "010" never reads as octal later.
        config_.SetCenterHost(dotted(*address).toStdString());
    } else if (default_->isChecked() && !isBuiltInCenterHost(config_.GetCenterHost())) {
        config_.SetCenterHost(std::string(build::kDefaultCenterHost));
    }
    return true;
}

}  // namespace corvane
