/*
 * Options page for retrying a dropped connection, with a checkbox and a slider for the retry count
 * from 0 to kMaxRetries. refresh and write move both values between the controls and
 * ConfigDocument. The slider's paint events are watched. Each paint of the enabled slider rewrites
 * the count label and then either marks the page modified or, at zero, posts a message through a
 * MessageRelay. That message switches retrying off after the paint has finished.
 */
#include "options/COptConnection.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QSlider>
#include <QVBoxLayout>

#include "base/Messages.h"
#include "config/ConfigDocument.h"
#include "gui/Controls.h"
#include "gui/MessageRelay.h"
#include "gui/UiText.h"

namespace corvane {

namespace {
constexpr unsigned IDS_CAPTION = 15101;
constexpr unsigned IDS_GROUP = 15102;
constexpr unsigned IDS_RETRY = 15103;
constexpr unsigned IDS_COUNT = 15104;
constexpr unsigned IDS_MIN = 15105;
constexpr unsigned IDS_MAX = 15106;
constexpr unsigned IDS_COUNT_SUFFIX = 15107;
}  // namespace

// Keeps the label up to its last colon, adding a colon if there is none, then appends the
// formatted count. Run again on its own result, it replaces the old count instead of adding a
// second one, as long as the suffix text has no colon.
QString retryCountLabel(const QString& label, int count) {
    const qsizetype colon = label.lastIndexOf(QLatin1Char(':'));
    QString text = colon < 0 ? label + QLatin1Char(':') : label.left(colon + 1);
    return text + uiFormat(IDS_COUNT_SUFFIX, {count});
}

COptConnection::COptConnection(ConfigDocument& config) : COptPage(config, uiText(IDS_CAPTION)) {
    auto* group = new QGroupBox(uiText(IDS_GROUP), this);
    retry_ = new QCheckBox(uiText(IDS_RETRY), group);
    nameControl(retry_, kRetryId, uiText(IDS_RETRY));
    countLabel_ = new QLabel(uiText(IDS_COUNT), group);
    nameControl(countLabel_, kCountLabelId);
    trackbar_ = new QSlider(Qt::Horizontal, group);
    nameControl(trackbar_, kTrackbarId, uiText(IDS_COUNT));
    trackbar_->setRange(0, kMaxRetries);
    trackbar_->setTickPosition(QSlider::TicksBelow);
    trackbar_->setTickInterval(1);
    trackbar_->setPageStep(1);
    // Lets eventFilter see the slider's paint events.
    trackbar_->installEventFilter(this);
    countLabel_->setBuddy(trackbar_);
    minLabel_ = new QLabel(uiText(IDS_MIN), group);
    nameControl(minLabel_, kMinLabelId);
    minLabel_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    maxLabel_ = new QLabel(uiText(IDS_MAX), group);
    nameControl(maxLabel_, kMaxLabelId);

    auto* grid = new QGridLayout(group);
    grid->addWidget(retry_, 0, 0, 1, 4);
    grid->addWidget(countLabel_, 1, 0);
    grid->addWidget(minLabel_, 1, 1);
    grid->addWidget(trackbar_, 1, 2);
    grid->addWidget(maxLabel_, 1, 3);
    grid->setColumnStretch(2, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addStretch();

    // The relay is a child of the page; messages still queued when the page goes away are dropped
    // with it.
    relay_ = new MessageRelay(
        [this](unsigned message, uintptr_t, intptr_t) {
            if (message == MSG_RETRY_TRACKBAR_ZERO) retryAtZero();
        },
        this);
    connect(retry_, &QCheckBox::clicked, this, [this] { retryClicked(); });
}

void COptConnection::enableCount(bool enabled) {
    for (QWidget* control : {static_cast<QWidget*>(trackbar_), static_cast<QWidget*>(countLabel_),
                             static_cast<QWidget*>(minLabel_), static_cast<QWidget*>(maxLabel_)})
        control->setEnabled(enabled);
}

void COptConnection::refresh() {
    const bool enabled = config_.GetRetryEnabled();
    retry_->setChecked(enabled);
    enableCount(enabled);
    // The default applies only when retrying is on and the slider still stands at zero.
    if (enabled && trackbar_->value() == 0) trackbar_->setValue(kDefaultRetries);
    // The stored number wins over the default just set.
    trackbar_->setValue(config_.GetRetryLimit());
}

bool COptConnection::differs() {
    return retry_->isChecked() != config_.GetRetryEnabled() || trackbar_->value() != config_.GetRetryLimit();
}

bool COptConnection::write() {
    // Only values that differ from the stored ones are written.
    if (config_.GetRetryEnabled() != retry_->isChecked()) config_.SetRetryEnabled(retry_->isChecked());
    if (config_.GetRetryLimit() != trackbar_->value()) config_.SetRetryLimit(trackbar_->value());
    return true;
}

void COptConnection::retryClicked() {
    const bool checked = retry_->isChecked();
    enableCount(checked);
    // Turning retry on at a count of zero moves the slider to kDefaultRetries; otherwise the next
    // paint would find zero and switch retry off again.
    if (checked && trackbar_->value() == 0) trackbar_->setValue(kDefaultRetries);
    markModified();
}

bool COptConnection::eventFilter(QObject* watched, QEvent* event) {
    // The event is passed on in every case, so the slider still paints.
    if (watched == trackbar_ && event->type() == QEvent::Paint) trackbarPainted();
    return COptPage::eventFilter(watched, event);
}

void COptConnection::trackbarPainted() {
    // A disabled slider, for example after retryAtZero, neither updates the label nor marks the
    // page.
    if (!trackbar_->isEnabled()) return;
    const int count = trackbar_->value();
    const QString label = retryCountLabel(countLabel_->text(), count);
    if (label != countLabel_->text()) countLabel_->setText(label);
    if (count != 0) {
        // Every paint at a nonzero count marks the page modified.
        markModified();
    } else {
        // Posting defers retryAtZero until this paint event has returned, so the slider is not
        // disabled from inside its own paint.
        relay_->post(MSG_RETRY_TRACKBAR_ZERO, 0, 0);
    }
}

void COptConnection::retryAtZero() {
    // This does not call markModified.
    retry_->setChecked(false);
    enableCount(false);
}

}  // namespace corvane
