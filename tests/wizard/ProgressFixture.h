// The wizard from the login to the progress page and beyond, with the progress page's timers
// on a fast clock, a VPN service that records every number it dials, and probes of the
// server search sent to the substitute center for the addresses a test makes reachable.
#pragma once

#include <QLabel>
#include <QPushButton>

#include <mutex>

#include "center/CenterTestSupport.h"
#include "support/WizardFixture.h"
#include "wizard/CCorvaneConnectStatus.h"

namespace corvane::testing {

class RecordingRemoteAccess : public SimulatedRemoteAccess {
public:
    std::uint32_t dial(const RasDialParams& params, DialCallback callback, RasConnHandle& handle) override {
        {
            std::lock_guard lock(numbersMutex_);
            numbers_.push_back(params.phoneNumber);
        }
        return SimulatedRemoteAccess::dial(params, std::move(callback), handle);
    }
    // When set, a live connection reports these figures instead of its own.
    void fixStatistics(const RasStatistics& statistics) {
        std::lock_guard lock(numbersMutex_);
        fixed_ = statistics;
    }
    std::uint32_t getConnectionStatistics(RasConnHandle handle, RasStatistics& statistics) override {
        const std::uint32_t code = SimulatedRemoteAccess::getConnectionStatistics(handle, statistics);
        std::lock_guard lock(numbersMutex_);
        if (code == 0 && fixed_) statistics = *fixed_;
        return code;
    }
    std::vector<std::string> numbers() const {
        std::lock_guard lock(numbersMutex_);
        return numbers_;
    }

private:
    mutable std::mutex numbersMutex_;
    std::vector<std::string> numbers_;
    std::optional<RasStatistics> fixed_;
};

// The periods the progress page runs with in these tests; each differs from the others so
// a test can tell which timer is pending.
inline ProgressTimerPeriods fastTimers() {
    ProgressTimerPeriods t;
    t.start = std::chrono::milliseconds(1);
    t.connected = std::chrono::milliseconds(20);
    t.retry = std::chrono::milliseconds(30);
    t.redialAfterLoss = std::chrono::milliseconds(300);
    t.redialAfterClearing = std::chrono::milliseconds(5);
    return t;
}

class ProgressFixture : public WizardFixture {
protected:
    // Writes the retry settings before the program starts, as the options sheet would.
    void retrySettings(bool enabled, int limit, bool alternative) {
        std::string text = ConfigDocument::DefaultDocumentText();
        auto replace = [&text](const std::string& from, const std::string& to) {
            const auto at = text.find(from);
            ASSERT_NE(at, std::string::npos) << from;
            text.replace(at, from.size(), to);
        };
        replace("<retry enabled=\"false\" retry-limit=\"3\" alternative=\"false\" />",
                "<retry enabled=\"" + std::string(enabled ? "true" : "false") + "\" retry-limit=\"" +
                    std::to_string(limit) + "\" alternative=\"" + (alternative ? "true" : "false") + "\" />");
        Prepare(text);
    }

    // A subscriber whose announced static address is the simulated tunnel's client end.
    void addSubscriber(const std::vector<std::string>& serverNames, const std::string& staticAddress = "100.64.0.2") {
        center.setUser("pat", subscriber(serverNames, staticAddress));
    }
    tools::CenterUser subscriber(const std::vector<std::string>& serverNames,
                                 const std::string& staticAddress = "100.64.0.2") {
        tools::CenterUser user;
        user.password = "pw";
        user.reply.expires = "2030-12-31";
        user.reply.ipAddress = staticAddress;
        user.reply.servers.clear();
        for (const std::string& name : serverNames) user.reply.servers.push_back({name, "false"});
        user.answer.setCookie = "CORVANESESSION=s1; path=/";
        return user;
    }

    // Probes of the server search to `address` reach the substitute center.
    void reachable(const std::string& address) { probeTargets.push_back(address + ":80:127.0.0.1:" + std::to_string(center.port())); }

    // The main window with the fast timers, dialing through `access` (default: the
    // recording simulation).
    CKestoDlg& openFast(Prompt& answering, RemoteAccess* access = nullptr) {
        WizardServices fast = services(answering, access ? *access : dialer);
        fast.httpOptions.connectTimeout = std::chrono::seconds(2);
        fast.httpOptions.connectTo = probeTargets;
        fast.timers = fastTimers();
        fast.echoTiming.interval = std::chrono::milliseconds(200);
        window = std::make_unique<CKestoDlg>(std::move(fast), tray);
        window->setQuitHandler([this] { ++quits; });
        EXPECT_TRUE(window->configurationLoaded());
        config().SetCenterHost(center.hostText());
        window->show();
        return *window;
    }

    // Logs in as a person does and waits for the progress page.
    bool logIn() {
        type("pat", "pw");
        clickConnect();
        return waitUntil([this] { return onProgressPage(); });
    }

    CCorvaneConnectStatus& page() { return sheet().progressPage(); }
    QPushButton* reconnectButton() { return findControl<QPushButton>(window.get(), IDC_RECONNECT); }
    std::string status() { return findControl<QLabel>(window.get(), IDC_STATUS)->text().toStdString(); }
    std::string detail() { return findControl<QLabel>(window.get(), IDC_DETAIL)->text().toStdString(); }
    bool reconnectOffered() { return reconnectButton()->isVisible() && reconnectButton()->isEnabled(); }

    RecordingRemoteAccess dialer;
    std::vector<std::string> probeTargets;
};

}  // namespace corvane::testing
