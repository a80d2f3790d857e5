/*
 * Drives the wizard page that dials a server and follows the attempt until it connects, gives up
 * or is stopped. Four single-shot timers, indexed by id minus one, pace the first dial, the wait
 * after connecting, ordinary retries and redials. Dial states, search results, clearing results
 * and report results arrive through onMessage and lead to a retry, a search of the next server, a
 * Reconnect offer or an error. The flags retryCount_, stopRequested_, reactivating_ and
 * connectionLost_ are shared by all handlers. status_ and detail_ are staged and reach the labels
 * only through show().
 */
#include "wizard/CCorvaneConnectStatus.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <chrono>
#include <thread>

#include "base/Messages.h"
#include "base/Prompt.h"
#include "base/Strings.h"
#include "center/ServerEntry.h"
#include "dialer/ExRasException.h"
#include "dialer/RasTypes.h"
#include "gui/Controls.h"
#include "gui/UiText.h"
#include "wizard/CCorvaneNetWizardSheet.h"
#include "wizard/ConnectionAnimation.h"
#include "wizard/MainWindowLink.h"

namespace corvane {

namespace {

// Texts.
constexpr unsigned IDS_STOP = 2401;
constexpr unsigned IDS_PREPARING = 2402;
constexpr unsigned IDS_DESTINATION = 2403;
constexpr unsigned IDS_DIAL_ERROR = 2404;
constexpr unsigned IDS_PROGRAM_ERROR = 2405;
constexpr unsigned IDS_SEARCHING = 2406;
constexpr unsigned IDS_FASTEST_FOUND = 2409;
constexpr unsigned IDS_CONNECTING = 2410;
constexpr unsigned IDS_SEARCH_FAILED = 2411;
constexpr unsigned IDS_NO_SERVER = 2412;
constexpr unsigned IDS_ALL_SERVERS_TRIED = 2413;
constexpr unsigned IDS_RETRY_LATER = 2416;
constexpr unsigned IDS_EXIT = 2417;
constexpr unsigned IDS_CANCELLED = 2418;
constexpr unsigned IDS_AUTO_RETRY_FAILED = 2419;
constexpr unsigned IDS_FIRST = 2420;
constexpr unsigned IDS_ADDRESS_MISMATCH = 2421;
constexpr unsigned IDS_FATAL_PROGRAM = 2431;
constexpr unsigned IDS_FATAL_CRYPTOGRAPHY = 2432;
constexpr unsigned IDS_FATAL_SETTINGS = 2433;
constexpr unsigned IDS_PROGRESS_IMPOSSIBLE = 2434;
constexpr unsigned IDS_SAME_ID_CONNECTED = 2435;
constexpr unsigned IDS_ARRANGE_SESSIONS = 2436;
constexpr unsigned IDS_CLEAR_NOT_CONFIRMED = 2209;
constexpr unsigned IDS_RETRY_CONNECTION = 2210;
constexpr unsigned IDS_CLEAR_FAILED = 2211;
constexpr unsigned IDS_CLEAR_FAILED_TITLE = 2212;
constexpr unsigned IDS_DISCONNECTED = 9131;
// Desktop notifications while the window waits in the tray.
constexpr unsigned IDS_NOTIFY_CONNECTED = 1080001;
constexpr unsigned IDS_NOTIFY_DROPPED = 1080002;
constexpr unsigned IDS_NOTIFY_BACK = 1080003;
// Labels of the page's controls.
constexpr unsigned IDS_LABEL_RECONNECT = 1081034;
constexpr unsigned IDS_LABEL_PROGRESS = 1081027;
constexpr unsigned IDS_LABEL_ANIMATION = 1081050;

// Remote-access errors with a prompt of their own and no hang-up.
constexpr uint32_t kPortNotAvailable = 711;
constexpr uint32_t kFirstSecurityError = 786;
constexpr uint32_t kLastSecurityError = 793;
// Unlike the two cases above, this code still hangs up and sends a report, then asks whether to
// clear the other session.
constexpr uint32_t kAuthenticationFailure = 691;

// Sleeps on the calling thread, so no events are handled and nothing repaints until it returns.
void pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

}  // namespace

// The report helper uses the sheet's own report environment when the services supply one, and the
// system's default otherwise.
CCorvaneConnectStatus::CCorvaneConnectStatus(CCorvaneNetWizardSheet& sheet)
    : sheet_(sheet),
      report_(sheet.services().reportEnvironment ? sheet.services().reportEnvironment() : SystemReportEnvironment(),
              &sheet.prompt()),
      clearing_(&sheet.prompt()) {
    search_.SetHttpOptions(sheet.services().httpOptions);

    animation_ = new ConnectionAnimation(this);
    nameControl(animation_, IDC_ANIMATION);
    animation_->setAccessibleName(withoutMnemonic(uiText(IDS_LABEL_ANIMATION)));
    progress_ = new QProgressBar(this);
    // Ten steps; OnRasConnStateChanged sets the state's progress value, clamped at 0.
    progress_->setRange(0, 10);
    progress_->setTextVisible(false);
    nameControl(progress_, IDC_PROGRESS, uiText(IDS_LABEL_PROGRESS));
    statusLabel_ = new QLabel(uiText(IDS_PREPARING), this);
    statusLabel_->setAlignment(Qt::AlignCenter);
    statusLabel_->setWordWrap(true);
    nameControl(statusLabel_, IDC_STATUS);
    detailLabel_ = new QLabel(this);
    detailLabel_->setWordWrap(true);
    detailLabel_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    detailLabel_->setMinimumHeight(3 * detailLabel_->fontMetrics().lineSpacing());
    nameControl(detailLabel_, IDC_DETAIL);
    reconnect_ = new QPushButton(uiText(IDS_LABEL_RECONNECT), this);
    reconnect_->setAutoDefault(false);
    nameControl(reconnect_, IDC_RECONNECT, reconnect_->text());
    reconnect_->setEnabled(false);
    reconnect_->hide();
    // status_ starts as the label's text, so a show() before any state change leaves the label
    // unchanged.
    status_ = statusLabel_->text();

    auto* reconnectRow = new QHBoxLayout;
    reconnectRow->addStretch(1);
    reconnectRow->addWidget(reconnect_);
    reconnectRow->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addStretch(1);
    layout->addWidget(animation_, 0, Qt::AlignHCenter);
    layout->addWidget(statusLabel_);
    layout->addWidget(progress_);
    layout->addWidget(detailLabel_);
    layout->addLayout(reconnectRow);
    layout->addStretch(1);

    connect(reconnect_, &QPushButton::clicked, this, [this] { OnBnClickedReconnect(); });
    // Timer i gets id i + 1, which matches the id - 1 indexing in startTimer, killTimer and
    // isTimerPending; valid ids therefore run from 1 to timers_.size().
    for (size_t i = 0; i < timers_.size(); ++i) {
        auto* timer = new QTimer(this);
        timer->setSingleShot(true);
        const int id = static_cast<int>(i) + 1;
        connect(timer, &QTimer::timeout, this, [this, id] { OnTimer(id); });
        timers_[i] = timer;
    }
}

// ---- timers ----

void CCorvaneConnectStatus::startTimer(int id) {
    const ProgressTimerPeriods& periods = sheet_.services().timers;
    std::chrono::milliseconds period{};
    switch (id) {
    case TIMER_START: period = periods.start; break;
    case TIMER_CONNECTED: period = periods.connected; break;
    case TIMER_RETRY: period = periods.retry; break;
    // Every id other than the first three, TIMER_REDIAL included, takes the redial-after-loss
    // period; redialAfterClearing starts its timer directly to use another period.
    default: period = periods.redialAfterLoss; break;
    }
    // Starting a timer that is already active restarts its countdown from the full period.
    timers_[static_cast<size_t>(id - 1)]->start(period);
}

void CCorvaneConnectStatus::killTimer(int id) { timers_[static_cast<size_t>(id - 1)]->stop(); }

void CCorvaneConnectStatus::killAllTimers() {
    for (QTimer* timer : timers_) timer->stop();
}

bool CCorvaneConnectStatus::isTimerPending(int id) const { return timers_[static_cast<size_t>(id - 1)]->isActive(); }

void CCorvaneConnectStatus::OnTimer(int id) {
    killTimer(id);
    switch (id) {
    case TIMER_START: onStart(); break;
    case TIMER_CONNECTED: onCompleted(); break;
    case TIMER_RETRY: onRetrying(); break;
    case TIMER_REDIAL: onRetryingAuto(); break;
    default: break;
    }
}

// ---- common steps ----

void CCorvaneConnectStatus::show() {
    statusLabel_->setText(status_);
    detailLabel_->setText(detail_);
}

void CCorvaneConnectStatus::trayConnecting() { sheet_.mainWindow().setTrayIcon(IDI_TRAY_CONNECTING, IDS_TIP_CONNECTING); }
void CCorvaneConnectStatus::trayError() { sheet_.mainWindow().setTrayIcon(IDI_TRAY_DISCONNECTED, IDS_TIP_DISCONNECTED); }
void CCorvaneConnectStatus::trayConnected() { sheet_.mainWindow().setTrayIcon(IDI_TRAY_CONNECTED, IDS_TIP_CONNECTED); }
void CCorvaneConnectStatus::showMain() { sheet_.mainWindow().showMainWindow(); }

void CCorvaneConnectStatus::hideReconnect() {
    reconnect_->setEnabled(false);
    reconnect_->hide();
}

// Also hides Reconnect, so none of the ways back stay visible while an attempt runs.
void CCorvaneConnectStatus::hideBack() {
    sheet_.backButton()->hide();
    sheet_.backButton()->setEnabled(false);
    hideReconnect();
}

// Enables Back and Next together with Reconnect; Next still reads Stop, the label onSetActive gave
// it.
void CCorvaneConnectStatus::offerReconnect() {
    reconnect_->setEnabled(true);
    reconnect_->show();
    sheet_.setWizardButtons(PSWIZB_BACK | PSWIZB_NEXT);
    sheet_.backButton()->show();
}

void CCorvaneConnectStatus::setLabel(const QString& label) { animation_->gotoLabel(label); }

bool CCorvaneConnectStatus::canDialCurrent() const {
    // An empty list (no name resolved) or an entry a search left without addresses cannot
    // be dialed: both count as having no server left.
    return sheet_.hasCurrentServer() && !sheet_.currentServer().addresses().empty();
}

// detail_ is set only after the dial returns, so a dial that throws leaves the previous detail in
// place.
void CCorvaneConnectStatus::dial(bool advance) {
    sheet_.dialCurrentServer(target(), advance);
    detail_ = uiFormat(IDS_DESTINATION, {sheet_.currentServer().displayName()});
}

void CCorvaneConnectStatus::hangUpIfConnected() {
    RasConnector& dialer = sheet_.dialer();
    // A connection is hung up only if its handle exists and has not already reached Disconnected.
    if (dialer._rasConn.load() != 0 && dialer.lastState.load() != RasState::Disconnected) {
        dialer.disconnect();
    } else {
        // Nothing to hang up (the dial was refused before a connection existed): the
        // attempt is over now, and ends as a hang-up would, in a retry or in Reconnect.
        target()->post(RasConnectorMessage, STATE_HUNG_UP, 0);
    }
}

bool CCorvaneConnectStatus::retryEnabled() { return sheet_.configuration().GetRetryEnabled(); }

// Turns an ExRasException into a dial error that also brings up the main window. Any other
// exception becomes a program error, and nullptr marks one that is not a std::exception.
template <typename Step>
void CCorvaneConnectStatus::guarded(Step step) {
    try {
        step();
    } catch (ExRasException& error) {
        onDialError(error, true);
    } catch (const std::exception& error) {
        onProgramError(&error);
    } catch (...) {
        onProgramError(nullptr);
    }
}

// ---- activation ----

bool CCorvaneConnectStatus::onSetActive() {
    // After a lost connection, onConnectionLost sets reactivating_ and calls setActivePage(this).
    // Returning at once keeps its pending redial, its button texts and its flags.
    if (reactivating_) return true;
    stopRequested_ = false;
    retryCount_ = 0;
    sheet_.setWizardButtons(PSWIZB_NEXT);
    sheet_.backButton()->hide();
    sheet_.cancelButton()->show();
    sheet_.cancelButton()->setEnabled(true);

    // The original texts are saved only the first time, so later activations cannot overwrite what
    // onKillActive restores with the Exit and First labels.
    if (savedCancelText_.isEmpty()) savedCancelText_ = sheet_.cancelButton()->text();
    if (savedBackText_.isEmpty()) savedBackText_ = sheet_.backButton()->text();
    sheet_.nextButton()->setText(uiText(IDS_STOP));
    sheet_.cancelButton()->setText(uiText(IDS_EXIT));
    sheet_.backButton()->setText(uiText(IDS_FIRST));
    // Dialing waits for TIMER_START, which leads to onStart; this method only resets the page.
    startTimer(TIMER_START);
    hideBack();

    progress_->setRange(0, 10);
    progress_->setValue(0);
    detail_.clear();
    status_ = uiText(IDS_PREPARING);
    animation_->load();
    animation_->setEnabled(true);
    trayConnecting();
    setLabel(ConnectionAnimation::kConnecting);
    show();
    return true;
}

bool CCorvaneConnectStatus::onKillActive() {
    sheet_.cancelButton()->setText(savedCancelText_);
    sheet_.cancelButton()->setEnabled(true);
    sheet_.cancelButton()->show();
    sheet_.backButton()->setText(savedBackText_);
    reactivating_ = false;
    retryCount_ = 0;
    stopRequested_ = false;
    // Leaving the page also drops the wait cursor and stops any clearing call or report call still
    // under way.
    waitCursor_.set(false);
    clearing_.Stop();
    report_.Stop();
    return true;
}

// ---- start ----

void CCorvaneConnectStatus::onStart() {
    // Search results from here on are posted to this page and come back as MSG_SEARCH_RESULT.
    search_.SetNotifyTarget(target());
    trayConnecting();
    setLabel(ConnectionAnimation::kConnecting);
    if (!canDialCurrent()) {
        noMoreServers();
        return;
    }
    try {
        // The first dial does not advance the server. Its dial error passes false, so only the
        // tray icon turns to the error state and the main window is not raised.
        dial(false);
        status_ = uiText(IDS_CONNECTING);
        show();
    } catch (ExRasException& error) {
        onDialError(error, false);
    } catch (...) {
        // Anything else leaves the page as it is.
    }
}

// ---- dial events ----

void CCorvaneConnectStatus::onMessage(unsigned message, uintptr_t wParam, intptr_t lParam) {
    switch (message) {
    case RasConnectorMessage: OnRasConnStateChanged(static_cast<int>(wParam), static_cast<uint32_t>(lParam)); break;
    case MSG_SEARCH_RESULT: onHostFound(wParam); break;
    case MSG_CLEAR_RESULT: onClearResult(wParam, lParam); break;
    case MSG_REPORT_RESULT: report_.Stop(); break;
    default: break;
    }
}

void CCorvaneConnectStatus::OnRasConnStateChanged(int state, uint32_t error) {
    // A nonzero error takes precedence over the state: it becomes a dial error, and the state's
    // text and progress are not shown.
    if (error != 0) {
        ExRasException failure("got error in CCorvaneConnectStatus::OnRasConnStateChanged", state, error,
                               &sheet_.dialer().remoteAccess());
        onDialError(failure, true);
        return;
    }
    guarded([&] {
        // A state without text leaves status_ and the progress bar as they were.
        if (const auto text = RasConnector::stateText(state)) {
            status_ = QString::fromStdString(*text);
            progress_->setValue(std::max(0, RasConnector::stateProgress(state)));
        }
        switch (state) {
        case RasState::Authenticated: {
            uint32_t client = 0, server = 0;
            RasConnector& dialer = sheet_.dialer();
            dialer.getProjectionInfo(client, server);
            // Replaces the state's text with the client and server addresses that the dialer holds
            // after getProjectionInfo.
            status_ = QStringLiteral("CLIENT = %1, SERVER = %2")
                          .arg(QString::fromStdString(dialer.clientAddress), QString::fromStdString(dialer.serverAddress));
            break;
        }
        // Returns instead of breaking, because onConnected shows the page itself.
        case RasState::Connected: onConnected(); return;
        case STATE_HUNG_UP: onHungUp(); break;
        case STATE_CONNECTION_LOST: onConnectionLost(); break;
        default: break;
        }
        show();
    });
}

void CCorvaneConnectStatus::onConnected() {
    uint32_t client = 0, server = 0;
    sheet_.dialer().getProjectionInfo(client, server);
    CenterAuthenticator& center = sheet_.authenticator();
    // With a static address from the center, the assigned client address must equal it. Otherwise
    // the connection is dropped, and the mismatch is shown here without starting a retry.
    if (center.IsStaticAddress()) {
        show();
        if (center.GetStaticAddress() != client) {
            sheet_.dialer().disconnect();
            pause(50);
            status_ = uiText(IDS_ADDRESS_MISMATCH);
            hideReconnect();
            showMain();
            setLabel(ConnectionAnimation::kError);
            show();
            return;
        }
    }
    trayConnected();
    // A connection that follows a lost one is announced as "back" rather than "connected", and the
    // flag is cleared for the next time.
    sheet_.mainWindow().notifyFromTray(connectionLost_ ? IDS_NOTIFY_BACK : IDS_NOTIFY_CONNECTED);
    connectionLost_ = false;
    setLabel(ConnectionAnimation::kDone);
    sheet_.nextButton()->setEnabled(false);
    sheet_.cancelButton()->setEnabled(false);
    // All wizard buttons are off while TIMER_CONNECTED runs; when it fires, onCompleted moves on.
    sheet_.setWizardButtons(0);
    startTimer(TIMER_CONNECTED);
    show();
}

void CCorvaneConnectStatus::onHungUp() {
    // The dialer lets its connection go before it reports the hang-up; a connection it has
    // again means a newer dial started meanwhile, and this report is about an older one.
    if (sheet_.dialer()._rasConn.load() != 0) return;
    if (sheet_.echo().IsRunning()) sheet_.echo().Stop();
    status_ = uiText(IDS_DISCONNECTED);
    // A redial after a cleared session is already on its way.
    if (isTimerPending(TIMER_REDIAL)) return;
    // After Stop, or with retries switched off, the user decides through Reconnect. Otherwise
    // TIMER_RETRY leads to onRetrying.
    if (stopRequested_ || !retryEnabled()) {
        offerReconnect();
        return;
    }
    hideReconnect();
    trayError();
    setLabel(ConnectionAnimation::kError);
    status_ = uiText(IDS_RETRY_LATER);
    startTimer(TIMER_RETRY);
}

void CCorvaneConnectStatus::onConnectionLost() {
    if (sheet_.echo().IsRunning()) sheet_.echo().Stop();
    sheet_.mainWindow().notifyFromTray(IDS_NOTIFY_DROPPED);
    connectionLost_ = true;
    // reactivating_ makes the setActivePage(this) below leave the page's state alone, because
    // onSetActive returns at once.
    reactivating_ = true;
    sheet_.dialer().stopWatch();
    sheet_.setActivePage(this);
    sheet_.nextButton()->setText(uiText(IDS_STOP));
    sheet_.backButton()->setEnabled(false);
    sheet_.cancelButton()->setText(uiText(IDS_EXIT));
    sheet_.backButton()->setText(uiText(IDS_FIRST));
    sheet_.setWizardButtons(PSWIZB_NEXT);
    status_ = uiText(IDS_DISCONNECTED);
    stopRequested_ = true;
    hideReconnect();
    showMain();
    setLabel(ConnectionAnimation::kError);
    status_ = uiText(IDS_RETRY_LATER);
    // While TIMER_REDIAL is pending, onHungUp leaves the page alone. When it fires, onRetryingAuto
    // clears the flags set here and dials again.
    startTimer(TIMER_REDIAL);
}

// ---- completion ----

void CCorvaneConnectStatus::onCompleted() {
    // Routes are applied only when the configuration asks for them, and before the echo starts.
    if (sheet_.configuration().GetRouteUse()) sheet_.applyRoutes();
    reactivating_ = false;
    retryCount_ = 0;
    stopRequested_ = false;
    try {
        uint32_t client = 0, server = 0;
        sheet_.dialer().getProjectionInfo(client, server);
        // The echo is started against the server address that the dialer reports.
        sheet_.echo().Start(server);
    } catch (const std::exception&) {
        // The connection ended meanwhile; its end arrives as an event of its own.
    }
    // Stopping every timer keeps a retry or redial from firing after the page has moved to the
    // notices page.
    killAllTimers();
    animation_->halt();
    animation_->setEnabled(false);
    sheet_.setActivePage(PAGE_NOTICES);
}

// ---- retries ----

void CCorvaneConnectStatus::onRetrying() {
    // The count rises before the limit check. With a limit of 3, counts 1 and 2 redial the same
    // server, and count 3 moves to another server or gives up. Together with the first dial, that
    // makes three dials.
    ++retryCount_;
    detailLabel_->show();
    guarded([&] {
        ConfigDocument& config = sheet_.configuration();
        if (static_cast<int64_t>(retryCount_) < config.GetRetryLimit()) {
            if (!canDialCurrent()) {
                noMoreServers();
                return;
            }
            dial(true);
            trayConnecting();
            setLabel(ConnectionAnimation::kConnecting);
            status_ = uiText(IDS_CONNECTING);
        } else if (config.GetRetryAlternative()) {
            // No further server, or a next entry without addresses, ends the attempt.
            if (!sheet_.advanceServer() || sheet_.currentServer().addresses().empty()) {
                noMoreServers();
                return;
            }
            // An entry for which isSingle holds is dialed at once with the count restarted. Any
            // other entry is searched first, and its result comes back through onHostFound.
            if (sheet_.currentServer().isSingle()) {
                retryCount_ = 0;
                dial(true);
                status_ = uiText(IDS_CONNECTING);
            } else {
                search_.SearchAddresses(sheet_.currentServer());
                status_ = uiText(IDS_SEARCHING);
            }
            hideBack();
            trayConnecting();
            setLabel(ConnectionAnimation::kConnecting);
        } else {
            // With retries used up and no alternative allowed, the count restarts and Reconnect is
            // offered, with the limit named in the detail.
            retryCount_ = 0;
            detail_ = uiFormat(IDS_AUTO_RETRY_FAILED, {config.GetRetryLimit()});
            offerReconnect();
        }
        show();
    });
}

void CCorvaneConnectStatus::onRetryingAuto() {
    reactivating_ = false;
    stopRequested_ = false;
    retryCount_ = 0;
    detailLabel_->show();
    // An ordinary retry still pending would dial a second time, so it is cancelled.
    killTimer(TIMER_RETRY);
    if (!canDialCurrent()) {
        noMoreServers();
        return;
    }
    guarded([&] {
        dial(true);
        trayConnecting();
        setLabel(ConnectionAnimation::kConnecting);
        status_ = uiText(IDS_CONNECTING);
        show();
    });
}

void CCorvaneConnectStatus::onHostFound(uintptr_t wParam) {
    // A set SEARCH_DONE_BIT is taken as a finished measurement, and Collect is told which case it
    // is.
    const bool measured = (wParam & SEARCH_DONE_BIT) != 0;
    search_.Collect(measured);
    if (stopRequested_) {
        // Stop was pressed while the search ran: nothing is dialed.
        offerReconnect();
        return;
    }
    if (measured) {
        if (!canDialCurrent()) {
            noMoreServers();
            return;
        }
        status_ = uiText(IDS_FASTEST_FOUND);
        show();
        pause(10);
        guarded([&] {
            dial(false);
            status_ = uiText(IDS_CONNECTING);
            show();
        });
        return;
    }
    // A search without a result moves on to the next server and searches it; when no server is
    // left, the attempt ends.
    if (!sheet_.advanceServer()) {
        noMoreServers();
        return;
    }
    status_ = uiText(IDS_SEARCH_FAILED);
    show();
    pause(10);
    search_.SearchAddresses(sheet_.currentServer());
    status_ = uiText(IDS_SEARCHING);
    trayConnecting();
    setLabel(ConnectionAnimation::kConnecting);
    show();
}

void CCorvaneConnectStatus::OnBnClickedReconnect() {
    // Clears the count and the Stop flag set before, so a Reconnect starts a fresh run of retries.
    retryCount_ = 0;
    stopRequested_ = false;
    if (!canDialCurrent()) {
        noMoreServers();
        return;
    }
    guarded([&] {
        dial(true);
        status_ = uiText(IDS_CONNECTING);
        trayConnecting();
        setLabel(ConnectionAnimation::kConnecting);
        hideBack();
        show();
    });
}

// ---- buttons ----

int CCorvaneConnectStatus::onWizardNext() {
    // Returning -1 keeps the wizard on this page, because here Next serves as Stop.
    onStop();
    return -1;
}

void CCorvaneConnectStatus::onStop() {
    // A retry or redial waiting for its timer is cancelled with the attempt.
    killTimer(TIMER_RETRY);
    killTimer(TIMER_REDIAL);
    RasConnector& dialer = sheet_.dialer();
    // Sampled before disconnect(), so the check below reflects whether a connection existed when
    // Stop was pressed.
    const bool connection = dialer._rasConn.load() != 0;
    dialer.disconnect();
    detail_ = uiText(IDS_CANCELLED);
    hideReconnect();
    trayError();
    setLabel(ConnectionAnimation::kError);
    stopRequested_ = true;
    // Without a connection no hang-up will report back; a running search reports instead.
    if (!connection && !search_.IsSearching()) offerReconnect();
    show();
}

int CCorvaneConnectStatus::onWizardBack() {
    // Cleared so that the next connection is announced as new, not as "back".
    connectionLost_ = false;
    sheet_.setActivePage(PAGE_LOGIN);
    return -1;
}

void CCorvaneConnectStatus::onCancel() {
    killAllTimers();
    animation_->halt();
    animation_->setEnabled(false);
}

// Leaves only Back usable, and raises the main window so the user sees that every server has
// failed.
void CCorvaneConnectStatus::noMoreServers() {
    sheet_.setWizardButtons(PSWIZB_BACK);
    status_ = uiText(IDS_NO_SERVER);
    detail_ = uiText(IDS_ALL_SERVERS_TRIED);
    show();
    hideReconnect();
    showMain();
    setLabel(ConnectionAnimation::kError);
    sheet_.backButton()->show();
}

// ---- failures ----

void CCorvaneConnectStatus::onDialError(ExRasException& error, bool showMainWindow) {
    status_ = uiText(IDS_DIAL_ERROR);
    // The detail reads as the error text followed by its code in brackets, e.g. "...[691]".
    detail_ = QStringLiteral("%1[%2]").arg(QString::fromStdString(error.errorText())).arg(static_cast<int>(error.code));
    show();
    hideReconnect();
    // Only the first dial, from onStart, passes false; it changes just the tray icon.
    if (showMainWindow)
        showMain();
    else
        trayError();
    setLabel(ConnectionAnimation::kError);

    // Code 711 and the codes 786 to 793 end here with a fatal prompt: nothing is hung up and no
    // report is sent.
    if (error.code == kPortNotAvailable) {
        fatalPrompt(IDS_FATAL_SETTINGS);
        return;
    }
    if (error.code >= kFirstSecurityError && error.code <= kLastSecurityError) {
        fatalPrompt(IDS_FATAL_CRYPTOGRAPHY);
        return;
    }
    // Set before anything can let the hang-up's report in (the question below).
    if (error.code == kAuthenticationFailure) stopRequested_ = true;
    hangUpIfConnected();
    startReport(error);
    // Every other code has hung up and started a report; only 691 goes on to ask about clearing
    // the session.
    if (error.code != kAuthenticationFailure) return;

    const int answer = sheet_.prompt().ask(loadString(IDS_SAME_ID_CONNECTED), loadString(IDS_ARRANGE_SESSIONS),
                                           PromptButtons::YesNo, PromptIcon::Question);
    // The clearing result comes back as MSG_CLEAR_RESULT and is handled in onClearResult.
    if (answer == IDYES) startClearing();
}

void CCorvaneConnectStatus::onProgramError(const std::exception* error) {
    status_ = uiText(IDS_PROGRAM_ERROR);
    // An exception without words of its own is named by the page's text.
    const QString message = error ? QString::fromStdString(error->what()) : QString();
    detail_ = message.isEmpty() ? uiText(IDS_PROGRAM_ERROR) : message;
    RasConnector& dialer = sheet_.dialer();
    // Same check as in hangUpIfConnected, but no hang-up report is posted when no connection
    // exists.
    if (dialer._rasConn.load() != 0 && dialer.lastState.load() != RasState::Disconnected) dialer.disconnect();
    show();
    hideReconnect();
    showMain();
    setLabel(ConnectionAnimation::kError);
    fatalPrompt(IDS_FATAL_PROGRAM);
}

void CCorvaneConnectStatus::fatalPrompt(unsigned textId) {
    const QString page = QStringLiteral("http://") + QString::fromStdString(sheet_.configuration().GetCenterHost()) +
                         QStringLiteral("/faq.html");
    const int answer =
        sheet_.prompt().ask(loadString(textId), loadString(IDS_PROGRESS_IMPOSSIBLE), PromptButtons::YesNo, PromptIcon::Error);
    // The FAQ page on the configured center host opens whatever the answer. Yes also restores the
    // tray icon, waits a second, and asks the sheet to disconnect.
    if (answer != IDYES) {
        sheet_.openWebPage(page);
        return;
    }
    sheet_.mainWindow().addTrayIcon();
    sheet_.openWebPage(page);
    pause(1000);
    sheet_.requestDisconnect(true);
}

void CCorvaneConnectStatus::startReport(ExRasException& error) {
    // Any report still running is stopped first, so only one runs at a time. Its MSG_REPORT_RESULT
    // only stops it again.
    report_.Stop();
    sheet_.fillCenterCall(report_.Call(), sheet_.configuration().GetReportProc(), target());
    report_.Start(static_cast<int>(error.code), error.errorText(), sheet_.dialer().dialedNumber);
}

void CCorvaneConnectStatus::startClearing() {
    sheet_.fillCenterCall(clearing_.Call(), sheet_.configuration().GetClearProc(), target());
    clearing_.Start("ppp");
    // The wait cursor stays until onClearResult or onKillActive turns it off.
    waitCursor_.set(true);
}

void CCorvaneConnectStatus::onClearResult(uintptr_t cleared, intptr_t code) {
    // The clearing is stopped and the wait cursor dropped before any prompt can appear.
    clearing_.Stop();
    waitCursor_.set(false);
    if (cleared) {
        redialAfterClearing();
        return;
    }
    // When the clearing was not confirmed, the user may still choose to redial. Any other failure
    // shows the clearing's error text and leaves the page as it is.
    if (code == CALL_NOT_CONFIRMED) {
        if (sheet_.prompt().ask(loadString(IDS_CLEAR_NOT_CONFIRMED), loadString(IDS_RETRY_CONNECTION),
                                PromptButtons::YesNo, PromptIcon::Question) == IDYES)
            redialAfterClearing();
        return;
    }
    sheet_.prompt().ask(formatString(IDS_CLEAR_FAILED, {clearing_.LastErrorText()}), loadString(IDS_CLEAR_FAILED_TITLE),
                        PromptButtons::Ok, PromptIcon::Error);
}

void CCorvaneConnectStatus::redialAfterClearing() {
    reactivating_ = false;
    stopRequested_ = false;
    retryCount_ = 0;
    sheet_.dialer().stopWatch();
    status_ = uiText(IDS_DISCONNECTED);
    showMain();
    setLabel(ConnectionAnimation::kError);
    status_ = uiText(IDS_RETRY_LATER);
    // The hang-up of the refused dial offered Reconnect and First meanwhile; the redial
    // takes their place, so only Stop stays.
    hideBack();
    sheet_.setWizardButtons(PSWIZB_NEXT);
    // Starts the redial timer directly, so it takes the redialAfterClearing period rather than
    // startTimer's redialAfterLoss; when it fires, OnTimer still runs onRetryingAuto.
    timers_[TIMER_REDIAL - 1]->start(sheet_.services().timers.redialAfterClearing);
    show();
}


}  // namespace corvane
