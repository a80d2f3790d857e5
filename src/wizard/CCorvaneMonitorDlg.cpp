/*
 * Shows live statistics for one dialed connection in a modeless window and lets the user end or
 * restart it. takeConnectionFromWizard copies the handle and the texts from the sheet; showEvent
 * then starts a one-second timer whose ticks call refresh, and hideEvent stops it, so figures are
 * read only while the window is visible. refresh reads the counters through the sheet's dialer,
 * fills the labels and feeds byte differences between ticks to the graph. The previous_ counters
 * tie these steps together: they are cleared when the connection changes or can no longer be read,
 * and a showing with none refreshes at once.
 */
#include "wizard/CCorvaneMonitorDlg.h"

#include <QDateTime>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "base/Strings.h"
#include "center/CenterDate.h"
#include "dialer/RemoteAccess.h"
#include "gui/Controls.h"
#include "gui/UiText.h"
#include "wizard/CCorvaneNetWizardSheet.h"
#include "wizard/TrafficGraph.h"

namespace corvane {

namespace {

constexpr unsigned IDS_BYTES = 2101;
constexpr unsigned IDS_DURATION = 2102;
constexpr unsigned IDS_FRAMES = 2103;
// The dialog's own texts.
constexpr unsigned IDS_CAPTION = 1090000;
constexpr unsigned IDS_GROUP = 1090002;
constexpr unsigned IDS_GRAPH = 1090003;
constexpr unsigned IDS_OK_BUTTON = 1090001;
constexpr unsigned IDS_LABEL_BASE = 1090000;  // + control id: the label beside the control

constexpr int kRefreshPeriodMs = 1000;

}  // namespace

// Korean and Chinese get their own locales; every other language, including any added later to the
// enum, falls back to US English.
QLocale textLocale() {
    switch (currentLanguage()) {
    case Language::Korean: return QLocale(QLocale::Korean, QLocale::SouthKorea);
    case Language::Chinese: return QLocale(QLocale::Chinese, QLocale::China);
    default: return QLocale(QLocale::English, QLocale::UnitedStates);
    }
}

CCorvaneMonitorDlg::CCorvaneMonitorDlg(CCorvaneNetWizardSheet& sheet, QWidget* parent)
    : QDialog(parent, Qt::Dialog), sheet_(sheet), timer_(new QTimer(this)) {
    setWindowTitle(uiText(IDS_CAPTION));
    setModal(false);
    timer_->setInterval(kRefreshPeriodMs);
    // The timer carries the TIMER_MONITOR id as its object name, so it can be found by that
    // number.
    timer_->setObjectName(QString::number(TIMER_MONITOR));
    connect(timer_, &QTimer::timeout, this, [this] { refresh(); });

    auto* group = new QGroupBox(uiText(IDS_GROUP), this);
    auto* grid = new QGridLayout(group);
    // Each row is a caption and a selectable value label; the caption's text id is IDS_LABEL_BASE
    // plus the control id, so the server row uses 1090000 + 1082 = 1091082. The value label is
    // named with the caption's text.
    auto addRow = [&](int id, int row) {
        auto* label = new QLabel(uiText(IDS_LABEL_BASE + static_cast<unsigned>(id)), group);
        auto* value = new QLabel(group);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        nameControl(value, id, label->text());
        grid->addWidget(label, row, 0, Qt::AlignLeft | Qt::AlignTop);
        grid->addWidget(value, row, 1);
        return value;
    };
    serverLabel_ = addRow(IDC_MONITOR_SERVER, 0);
    connectTimeLabel_ = addRow(IDC_MONITOR_CONNECT_TIME, 1);
    connectTimeLabel_->setWordWrap(true);
    duration_ = addRow(IDC_MONITOR_DURATION, 2);
    expiryLabel_ = addRow(IDC_MONITOR_EXPIRY, 3);
    bytesReceived_ = addRow(IDC_MONITOR_BYTES_RECEIVED, 4);
    bytesSent_ = addRow(IDC_MONITOR_BYTES_SENT, 5);
    framesReceived_ = addRow(IDC_MONITOR_FRAMES_RECEIVED, 6);
    framesSent_ = addRow(IDC_MONITOR_FRAMES_SENT, 7);
    grid->setColumnStretch(1, 1);

    auto* graphCaption = new QLabel(uiText(IDS_GRAPH), this);
    graph_ = new TrafficGraph(this);
    nameControl(graph_, IDC_MONITOR_GRAPH, graphCaption->text());

    auto* disconnectButton = new QPushButton(uiText(IDS_LABEL_BASE + IDC_MONITOR_DISCONNECT), this);
    auto* restartButton = new QPushButton(uiText(IDS_LABEL_BASE + IDC_MONITOR_RESTART), this);
    auto* okButton = new QPushButton(uiText(IDS_OK_BUTTON), this);
    nameControl(disconnectButton, IDC_MONITOR_DISCONNECT, disconnectButton->text());
    nameControl(restartButton, IDC_MONITOR_RESTART, restartButton->text());
    nameControl(okButton, IDC_MONITOR_OK, okButton->text());
    okButton->setDefault(true);
    connect(okButton, &QPushButton::clicked, this, [this] { hide(); });
    // Disconnect passes true and Restart passes false to the same handler; the flag becomes
    // requestDisconnect's exit argument.
    connect(disconnectButton, &QPushButton::clicked, this, [this] { onDisconnect(true); });
    connect(restartButton, &QPushButton::clicked, this, [this] { onDisconnect(false); });

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(disconnectButton);
    buttons->addWidget(restartButton);
    buttons->addStretch(1);
    buttons->addWidget(okButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(graphCaption);
    layout->addWidget(graph_);
    layout->addLayout(buttons);
    // Tab follows the buttons from left to right.
    setTabOrder(disconnectButton, restartButton);
    setTabOrder(restartButton, okButton);
}

void CCorvaneMonitorDlg::takeConnectionFromWizard() {
    RasConnector& dialer = sheet_.dialer();
    const QLocale locale = textLocale();
    const QString server =
        sheet_.hasCurrentServer() ? QString::fromStdString(sheet_.currentServer().displayName()) : QString();
    // connectTime holds seconds since the epoch, as fromSecsSinceEpoch expects.
    const QString since = locale.toString(QDateTime::fromSecsSinceEpoch(dialer.connectTime.load()), QLocale::LongFormat);
    QString expiry;
    // When LocalInstant yields nothing, the expiry text stays empty and the row shows blank.
    if (const auto instant = LocalInstant(sheet_.authenticator().GetExpiry()))
        expiry = locale.toString(QDateTime::fromSecsSinceEpoch(*instant).date(), QLocale::LongFormat);
    // A different handle means the stored counters belong to another connection; dropping them
    // makes the next showing refresh at once and keeps the graph from taking a sample that spans
    // two connections.
    if (dialer._rasConn.load() != connection_) previous_.reset();
    setConnection(dialer._rasConn.load());
    setTexts(server, since, expiry);
}

void CCorvaneMonitorDlg::setTexts(const QString& server, const QString& connectTime, const QString& expiry) {
    server_ = server;
    connectTime_ = connectTime;
    expiry_ = expiry;
}

bool CCorvaneMonitorDlg::isRefreshing() const { return timer_->isActive(); }

void CCorvaneMonitorDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // refresh can fail and hide the window inside this handler, so visibility is checked again
    // before the timer starts; a failed read must not leave a timer running on a hidden window.
    if (!previous_) {
        // The first showing of a connection starts with its figures; later ones wait for
        // the next tick, as the counters were last left.
        refresh();
        if (!isVisible()) return;
    }
    // The static labels are filled on each showing from the texts set beforehand; refresh touches
    // only the counters.
    timer_->start();
    serverLabel_->setText(server_);
    connectTimeLabel_->setText(connectTime_);
    expiryLabel_->setText(expiry_);
}

void CCorvaneMonitorDlg::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    // Hidden, the window costs nothing: no refresh until it is shown again.
    stopTimer();
}

void CCorvaneMonitorDlg::stopTimer() { timer_->stop(); }

void CCorvaneMonitorDlg::refresh() {
    RasStatistics statistics;
    // Any nonzero result counts as a failed read. The window then stops, hides, forgets the
    // baseline and empties the graph, so a later showing starts clean.
    if (sheet_.dialer().remoteAccess().getConnectionStatistics(connection_, statistics) != 0) {
        stopTimer();
        hide();
        previous_.reset();
        graph_->clear();
        return;
    }
    const QLocale locale = textLocale();
    // The counters are formatted with the text locale's digit grouping, for example 1234567
    // becomes "1,234,567" in US English.
    auto grouped = [&locale](uint32_t value) { return locale.toString(static_cast<qulonglong>(value)).toStdString(); };
    bytesReceived_->setText(uiFormat(IDS_BYTES, {grouped(statistics.bytesRcved)}));
    bytesSent_->setText(uiFormat(IDS_BYTES, {grouped(statistics.bytesXmited)}));
    framesReceived_->setText(uiFormat(IDS_FRAMES, {grouped(statistics.framesRcved)}));
    framesSent_->setText(uiFormat(IDS_FRAMES, {grouped(statistics.framesXmited)}));
    // connectDuration is in milliseconds: 3725000 ms gives 3725 s, which shows as 1 hour, 2
    // minutes and 5 seconds.
    const uint32_t seconds = statistics.connectDuration / 1000;
    duration_->setText(uiFormat(IDS_DURATION, {seconds / 3600, (seconds / 60) % 60, seconds % 60}));

    // Counters that went backwards belong to another connection: no sample.
    if (previous_ && statistics.bytesRcved >= previous_->bytesRcved && statistics.bytesXmited >= previous_->bytesXmited)
        graph_->addSample(statistics.bytesRcved - previous_->bytesRcved, statistics.bytesXmited - previous_->bytesXmited);
    // The first refresh after a reset only stores this baseline; the graph gets its first sample
    // on the tick after.
    previous_ = statistics;
}

void CCorvaneMonitorDlg::onDisconnect(bool exit) {
    // The window is hidden before the sheet starts the hang-up, so no tick reads a connection that
    // is going away.
    stopTimer();
    hide();
    sheet_.requestDisconnect(exit);
}

}  // namespace corvane
