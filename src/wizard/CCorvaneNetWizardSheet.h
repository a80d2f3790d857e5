// The wizard sheet that fills the main window: the login, progress and notices pages, and
// the objects that live as long as the program (configuration, center client, dialer,
// tunnel echo, server list, the credentials of the last login). Pages reach all of them
// through the sheet.
#pragma once

#include <QString>

#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "center/CenterAuthenticator.h"
#include "center/CenterCall.h"
#include "center/ServerEntry.h"
#include "center/TunnelEcho.h"
#include "config/ConfigDocument.h"
#include "dialer/RasConnector.h"
#include "gui/MessageRelay.h"
#include "wizard/WizardServices.h"
#include "wizard/WizardSheet.h"

namespace corvane {

class CCorvaneStartConnection;
class CCorvaneConnectStatus;
class CCorvaneNotice;
class MainWindowLink;
class RouteItem;

// Page indexes.
inline constexpr int PAGE_LOGIN = 0;
inline constexpr int PAGE_PROGRESS = 1;
inline constexpr int PAGE_NOTICES = 2;

inline constexpr unsigned IDS_SERVER_INFO_WRONG = 2205;
inline constexpr unsigned IDS_SERVER_INFO_ERROR = 2207;

// Set by requestDisconnect, read by the main window when the hang-up it asked for ended.
extern bool exitAfterHangUp;

class CCorvaneNetWizardSheet : public WizardSheet {
public:
    // Creates the pages and loads the configuration; check configurationLoaded() afterwards
    // (the program ends with the configuration-error status when it is false).
    CCorvaneNetWizardSheet(WizardServices services, MainWindowLink& mainWindow, QWidget* parent = nullptr);
    ~CCorvaneNetWizardSheet() override;

    bool configurationLoaded() const { return configLoaded_; }

    // Long-lived objects.
    ConfigDocument& configuration() { return config_; }
    CenterAuthenticator& authenticator() { return authenticator_; }
    RasConnector& dialer() { return dialer_; }
    TunnelEcho& echo() { return echo_; }
    MainWindowLink& mainWindow() { return mainWindow_; }
    const WizardServices& services() const { return services_; }
    Prompt& prompt() { return services_.prompt; }

    CCorvaneStartConnection& loginPage() { return *loginPage_; }
    CCorvaneConnectStatus& progressPage() { return *progressPage_; }
    CCorvaneNotice& noticesPage() { return *noticesPage_; }

    const std::string& loginUserName() const { return loginUserName_; }
    const std::string& loginPassword() const { return loginPassword_; }
    const std::vector<ServerEntry>& serverList() const { return serverList_; }
    uint32_t serverIndex() const { return serverIndex_; }
    uint32_t addressIndex() const { return addressIndex_; }
    // True while buildServerList waits for its name lookups.
    bool isBuildingServerList() const { return resolver_.joinable(); }

    // Starts the center request; its answer reaches `notify` as MSG_AUTH_RESULT (code 9
    // when it cannot start).
    void startAuthentication(const std::string& userName, const std::string& password, MessageTarget* notify);
    // The silent start: logs in with the saved credential marked last-used, hidden in the
    // tray; shows the window instead when there is none.
    void startAutoLogin();
    // Keeps the login for dialing; saves the credential when saving is on.
    void storeLogin(const std::string& userName, const std::string& password, int64_t expiry);
    // Resolves the reply's server names off the window thread, then builds the list and
    // makes the progress page active.
    void buildServerList();
    // The entry at serverIndex; only valid while hasCurrentServer().
    ServerEntry& currentServer();
    bool hasCurrentServer() const { return serverIndex_ < serverList_.size(); }
    // Moves to the next entry; false at the end of the list.
    bool advanceServer();
    // Dials the current entry (its next address when `advance`); dialer exceptions pass.
    void dialCurrentServer(MessageTarget* notify, bool advance);
    // Hangs up (then the main window finishes), or ends the program at once when nothing
    // is connected and `exit` is set.
    void requestDisconnect(bool exit);
    // Opens an http or https address in the browser (anything else is refused and
    // logged), then places the main window.
    void openWebPage(const QString& url);
    // Adds the routes of `item`, or of every configured item, through the tunnel.
    void applyRoutes(const RouteItem* item = nullptr);
    // Fills a session-clearing or error-report request: the configured center, `scriptPath`,
    // the user name, password and session cookie the center client last used, `notify`.
    void fillCenterCall(CenterCall& call, const std::string& scriptPath, MessageTarget* notify);
    // The options sheet with the pages of `pageMask`, modal over `owner`.
    OptionsResult runOptions(int pageMask, QWidget* owner);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void onHelp() override;

private:
    void onMessage(unsigned message, uintptr_t wParam, intptr_t lParam);
    void finishServerList();

    WizardServices services_;
    MainWindowLink& mainWindow_;
    ConfigDocument config_;
    bool configLoaded_ = false;
    CenterAuthenticator authenticator_;
    RasConnector dialer_;
    TunnelEcho echo_;
    CCorvaneStartConnection* loginPage_ = nullptr;
    CCorvaneConnectStatus* progressPage_ = nullptr;
    CCorvaneNotice* noticesPage_ = nullptr;
    std::string loginUserName_;
    std::string loginPassword_;
    std::vector<ServerEntry> serverList_;
    uint32_t serverIndex_ = 0;
    uint32_t addressIndex_ = 0;

    // Name lookups of buildServerList.
    MessageRelay relay_;
    std::thread resolver_;
    std::vector<ServerEntry> resolved_;
};

}  // namespace corvane
