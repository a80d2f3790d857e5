// The connection progress page: dials the server list through the sheet, follows the dial,
// checks the assigned address, retries on the entry's further addresses and on further
// entries (ordered by a server search), clears a refused PPP session, reports dial failures
// to the center, and once connected applies the routes, starts the tunnel echo and hands
// over to the notices page. A dropped connection brings it back to redial.
#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <exception>
#include <memory>

#include "center/ErrorReporter.h"
#include "center/ServerSearch.h"
#include "center/SessionClearer.h"
#include "gui/WaitCursor.h"
#include "wizard/WizardPage.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

namespace corvane {

class CCorvaneNetWizardSheet;
class ConnectionAnimation;
class ExRasException;

// Control ids.
inline constexpr int IDC_ANIMATION = 1050;
inline constexpr int IDC_PROGRESS = 1027;
inline constexpr int IDC_STATUS = 1048;
inline constexpr int IDC_DETAIL = 1049;
inline constexpr int IDC_RECONNECT = 1034;

// The page's one-shot timers.
inline constexpr int TIMER_START = 1;
inline constexpr int TIMER_CONNECTED = 2;
inline constexpr int TIMER_RETRY = 3;
inline constexpr int TIMER_REDIAL = 4;

class CCorvaneConnectStatus : public WizardPage {
public:
    explicit CCorvaneConnectStatus(CCorvaneNetWizardSheet& sheet);

    bool onSetActive() override;
    bool onKillActive() override;
    int onWizardNext() override;  // Stop
    int onWizardBack() override;  // First
    void onCancel() override;     // Exit
    void onMessage(unsigned message, uintptr_t wParam, intptr_t lParam) override;

    // What tests read.
    QString statusText() const { return status_; }
    QString detailText() const { return detail_; }
    uint32_t retryCount() const { return retryCount_; }
    bool stopRequested() const { return stopRequested_; }
    bool isTimerPending(int id) const;
    ConnectionAnimation& animation() { return *animation_; }

private:
    void OnTimer(int id);
    void startTimer(int id);
    void killTimer(int id);
    void killAllTimers();

    void onStart();
    void OnRasConnStateChanged(int state, uint32_t error);
    void onConnected();
    void onHungUp();
    void onConnectionLost();
    void onCompleted();
    void onRetrying();
    void onRetryingAuto();
    void onHostFound(uintptr_t wParam);
    void OnBnClickedReconnect();
    void onStop();
    void onClearResult(uintptr_t cleared, intptr_t code);
    void redialAfterClearing();

    void onDialError(ExRasException& error, bool showMain);
    void onProgramError(const std::exception* error);
    void fatalPrompt(unsigned textId);
    void noMoreServers();
    // Runs one dial step; routes its exceptions to the error handling.
    template <typename Step>
    void guarded(Step step);

    // Common steps.
    void dial(bool advance);
    bool canDialCurrent() const;
    void show();
    void trayConnecting();
    void trayError();
    void trayConnected();
    void showMain();
    void hideReconnect();
    void hideBack();
    void offerReconnect();
    void setLabel(const QString& label);
    void hangUpIfConnected();
    void startReport(ExRasException& error);
    void startClearing();
    bool retryEnabled();

    CCorvaneNetWizardSheet& sheet_;
    ConnectionAnimation* animation_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QLabel* statusLabel_ = nullptr;
    QLabel* detailLabel_ = nullptr;
    QPushButton* reconnect_ = nullptr;
    std::array<QTimer*, 4> timers_{};

    QString status_;
    QString detail_;
    bool reactivating_ = false;
    bool stopRequested_ = false;
    uint32_t retryCount_ = 0;
    QString savedCancelText_;
    QString savedBackText_;
    WaitCursor waitCursor_;
    // The last connection dropped; the next one is "back" rather than new.
    bool connectionLost_ = false;

    ServerSearch search_;
    ErrorReporter report_;
    SessionClearer clearing_;
};

}  // namespace corvane
