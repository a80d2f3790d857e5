// The whole wizard in a test: the main window with its sheet on the offscreen platform, a
// private configuration folder, the substitute center on loopback, the simulated VPN
// service, scripted message-box answers and a recording tray icon.
#pragma once

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <arpa/inet.h>
#include <netdb.h>

#include <atomic>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/CKestoDlg.h"
#include "center/CenterTestSupport.h"
#include "config/ConfigFixture.h"
#include "dialer/SimulatedRemoteAccess.h"
#include "gui/Controls.h"
#include "routing/NetlinkRouteTable.h"
#include "support/EventLoopWait.h"
#include "support/RecordingTrayIcon.h"
#include "tools/FakeCenter.h"
#include "wizard/CCorvaneNetWizardSheet.h"
#include "wizard/CCorvaneStartConnection.h"

namespace corvane::testing {

class WizardFixture : public ConfigHome {
protected:
    void SetUp() override {
        ConfigHome::SetUp();
        prepareCenterTest();
        ASSERT_TRUE(center.start("127.0.0.1", 0));
    }

    void TearDown() override {
        releaseLookups = true;
        window.reset();
        center.stop();
        ConfigHome::TearDown();
    }

    // The services as the program hands them over, with test settings: the progress page's
    // start timer is long unless a test shortens it, so a test meets the progress page as
    // it was activated.
    WizardServices services() { return services(prompt); }
    WizardServices services(Prompt& answering) { return services(answering, remoteAccess); }
    WizardServices services(Prompt& answering, RemoteAccess& access) {
        WizardServices s{answering, access, routeTable};
        s.httpOptions = testHttpOptions();
        s.hostLookup = [this](const std::string& name, std::vector<uint32_t>& addresses) {
            const auto found = names.find(name);
            if (found == names.end()) return SystemHostLookup(name, addresses);
            addresses.clear();
            for (const std::string& text : found->second) {
                in_addr address{};
                inet_pton(AF_INET, text.c_str(), &address);
                addresses.push_back(address.s_addr);
            }
            return addresses.empty() ? EAI_NONAME : 0;
        };
        s.timers.start = std::chrono::hours(1);
        s.openUrl = [this](const QString& url) {
            openedUrls.push_back(url.toStdString());
            return true;
        };
        s.runOptions = [this](int pageMask, QWidget*) {
            optionsOpened.push_back(pageMask);
            return optionsResult;
        };
        return s;
    }

    // Creates the main window on the configuration folder as it is, pointed at the center.
    CKestoDlg& open(bool show = true) {
        window = std::make_unique<CKestoDlg>(services(), tray);
        window->setQuitHandler([this] { ++quits; });
        EXPECT_TRUE(window->configurationLoaded());
        config().SetCenterHost(center.hostText());
        if (show) window->show();
        return *window;
    }

    CCorvaneNetWizardSheet& sheet() { return window->sheet(); }
    ConfigDocument& config() { return sheet().configuration(); }
    QComboBox* userBox() { return findControl<QComboBox>(window.get(), IDC_USERNAME); }
    QLineEdit* passwordBox() { return findControl<QLineEdit>(window.get(), IDC_PASSWORD); }
    QPushButton* connectButton() { return sheet().nextButton(); }

    // A subscriber of the center with a reply listing `servers`.
    void addUser(const std::string& name, const std::string& password,
                 std::vector<tools::ServerListing> servers = {{"vpn1.varnex.corvane.net", "false"}}) {
        tools::CenterUser user;
        user.password = password;
        user.reply.expires = "2030-12-31";
        user.reply.servers = std::move(servers);
        center.setUser(name, user);
    }

    // A credential saved by an earlier run.
    void saveCredential(const std::string& name, const std::string& password, bool last) {
        ConfigDocument document(prompt);
        ASSERT_TRUE(document.Load()) << document.LastError();
        Credential credential;
        credential.userName = name;
        credential.password = password;
        credential.expires = 1924991999;
        credential.last = last;
        document.SaveCredential(credential);
        ASSERT_TRUE(document.Save());
    }

    // Types into the fields as a person does.
    void type(const std::string& user, const std::string& password) {
        QTest::keyClicks(userBox()->lineEdit(), QString::fromStdString(user));
        passwordBox()->clear();
        QTest::keyClicks(passwordBox(), QString::fromStdString(password));
    }

    void clickConnect() { QTest::mouseClick(connectButton(), Qt::LeftButton); }

    // Waits until the login page has the center's answer behind it.
    bool waitForAnswer() {
        return waitUntil([this] { return !sheet().authenticator().IsRunning() && !sheet().isBuildingServerList(); });
    }

    bool onProgressPage() { return sheet().activeIndex() == PAGE_PROGRESS; }

    tools::FakeCenter center;
    SimulatedRemoteAccess remoteAccess;
    NetlinkRouteTable routeTable;
    RecordingTrayIcon tray;
    std::unique_ptr<CKestoDlg> window;
    std::map<std::string, std::vector<std::string>> names{{"vpn1.varnex.corvane.net", {"127.0.1.1"}}};
    std::vector<std::string> openedUrls;
    std::vector<int> optionsOpened;
    OptionsResult optionsResult;
    int quits = 0;
    // Cleared by tests whose name lookups must wait.
    std::atomic<bool> releaseLookups{true};
};

}  // namespace corvane::testing
