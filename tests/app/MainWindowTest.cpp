// The main window: the tray icon and its menu in every situation of the dialer, closing
// into the tray, Disconnect and Exit with their hang-ups, the silent start, and the
// accessibility of every window a person meets at start.
#include <QAction>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QTest>

#include "app/CAboutDlg.h"
#include "dialer/RasTypes.h"
#include "support/AccessibilityWalk.h"
#include "support/QueueTarget.h"
#include "support/WizardFixture.h"

namespace corvane::testing {
namespace {

// Registered at static initialisation, these environments set up the XML library and the
// QApplication before any test runs.
const auto* const xmlEnvironment = ::testing::AddGlobalTestEnvironment(new XmlLibraryEnvironment);
const auto* const qtEnvironment = ::testing::AddGlobalTestEnvironment(new QtApplicationEnvironment);

enum class Dialer { Idle, Connecting, Connected };

class MainWindowTest : public WizardFixture {
protected:
    // Brings the dialer into `situation` through the simulated VPN service.
    void bring(Dialer situation) {
        if (situation == Dialer::Idle) return;
        SimulatedDial dial;
        // A 30-second step delay holds the simulated dial in its connecting state for the rest of
        // the test.
        if (situation == Dialer::Connecting) dial.stepDelay = std::chrono::seconds(30);
        remoteAccess.queueDial(dial);
        RasConnector& dialer = sheet().dialer();
        // The dial runs in the background and reports its events to dialEvents; Connecting returns
        // without waiting.
        ASSERT_TRUE(dialer.connect(&dialEvents, "user", "pw", "127.0.1.1", false));
        if (situation == Dialer::Connected) {
            ASSERT_TRUE(waitUntil([&dialer] { return dialer.lastState.load() == RasState::Connected; }));
        }
    }

    // updateTrayMenu recomputes the enabling first. The map is keyed by the command id each action
    // carries in its data, and separators are skipped.
    std::map<int, bool> menuEnabling() {
        window->updateTrayMenu();
        std::map<int, bool> enabled;
        for (QAction* action : window->trayMenu().actions())
            if (!action->isSeparator()) enabled[action->data().toInt()] = action->isEnabled();
        return enabled;
    }

    QueueTarget dialEvents;
};

// The expected enabling of the commands that depend on the situation, and the icon addTrayIcon
// should show.
struct MenuCase {
    Dialer dialer;
    bool routes;
    std::map<int, bool> enabled;
    int trayIcon;
};

class TrayMenuTest : public MainWindowTest, public ::testing::WithParamInterface<MenuCase> {};

TEST_P(TrayMenuTest, EnablesTheCommandsThatFitTheSituation) {
    const MenuCase& c = GetParam();
    open();
    // A single host route with route use switched on is what this table expects to enable
    // ID_EDIT_ROUTING_TABLE while idle or connected.
    if (c.routes) {
        config().AddRouteItem(RouteItem("10.1.2.3", "255.255.255.255", "10.1.2.3"));
        config().SetRouteUse(true);
    }
    bring(c.dialer);
    auto enabled = menuEnabling();
    // The four commands that are always enabled are checked and erased. operator[] inserts false
    // for a missing id, so a missing action also fails.
    for (int always : {ID_CUSTOMER_CENTER, ID_HELP, ID_ABOUT, ID_OPEN}) {
        EXPECT_TRUE(enabled[always]) << always;
        enabled.erase(always);
    }
    EXPECT_EQ(enabled, c.enabled);

    window->addTrayIcon();
    EXPECT_EQ(tray.icon, c.trayIcon);
}

// While connecting, Settings, routing and Exit are off and only Disconnect is on. Network state is
// on only when connected, and routing editing also needs routes.
const MenuCase kMenuCases[] = {
    {Dialer::Idle, false,
     {{ID_VIEW_NETWORK_STATE, false}, {ID_SETTING, true}, {ID_EDIT_ROUTING_TABLE, false}, {ID_DISCONNECT, false}, {ID_EXIT, true}},
     IDI_TRAY_DISCONNECTED},
    {Dialer::Idle, true,
     {{ID_VIEW_NETWORK_STATE, false}, {ID_SETTING, true}, {ID_EDIT_ROUTING_TABLE, true}, {ID_DISCONNECT, false}, {ID_EXIT, true}},
     IDI_TRAY_DISCONNECTED},
    {Dialer::Connecting, false,
     {{ID_VIEW_NETWORK_STATE, false}, {ID_SETTING, false}, {ID_EDIT_ROUTING_TABLE, false}, {ID_DISCONNECT, true}, {ID_EXIT, false}},
     IDI_TRAY_CONNECTING},
    {Dialer::Connecting, true,
     {{ID_VIEW_NETWORK_STATE, false}, {ID_SETTING, false}, {ID_EDIT_ROUTING_TABLE, false}, {ID_DISCONNECT, true}, {ID_EXIT, false}},
     IDI_TRAY_CONNECTING},
    {Dialer::Connected, false,
     {{ID_VIEW_NETWORK_STATE, true}, {ID_SETTING, true}, {ID_EDIT_ROUTING_TABLE, false}, {ID_DISCONNECT, true}, {ID_EXIT, true}},
     IDI_TRAY_CONNECTED},
    {Dialer::Connected, true,
     {{ID_VIEW_NETWORK_STATE, true}, {ID_SETTING, true}, {ID_EDIT_ROUTING_TABLE, true}, {ID_DISCONNECT, true}, {ID_EXIT, true}},
     IDI_TRAY_CONNECTED},
};

// Indexed in the enum's order, this gives names such as ConnectingWithRoutes.
std::string menuCaseName(const ::testing::TestParamInfo<MenuCase>& param) {
    static const char* const names[] = {"Idle", "Connecting", "Connected"};
    return std::string(names[static_cast<int>(param.param.dialer)]) + (param.param.routes ? "WithRoutes" : "WithoutRoutes");
}

INSTANTIATE_TEST_SUITE_P(Dialer, TrayMenuTest, ::testing::ValuesIn(kMenuCases), menuCaseName);

TEST_F(MainWindowTest, ClosingHidesIntoTheTrayAndTheIconBringsItBack) {
    open();
    // Closing hides the window into the tray instead of quitting.
    window->close();
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(tray.shown);
    EXPECT_EQ(tray.icon, IDI_TRAY_DISCONNECTED);
    EXPECT_EQ(tray.tip.toStdString(), loadString(IDS_TIP_DISCONNECTED));
    EXPECT_EQ(quits, 0);

    // A second request changes nothing.
    window->addTrayIcon();
    // 161 is IDI_TRAY_DISCONNECTED; the repeated request added no second call.
    EXPECT_EQ(tray.calls, std::vector<std::string>{"show 161"});

    // A single click opens the menu; a double click shows the window again.
    tray.click(TrayIcon::Click::Right);
    EXPECT_TRUE(window->trayMenu().isVisible());
    window->trayMenu().hide();
    tray.click(TrayIcon::Click::Double);
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(tray.shown);
    EXPECT_FALSE(window->trayIconShown());
}

TEST_F(MainWindowTest, WithoutATrayClosingMinimisesSoTheWindowStaysReachable) {
    // Without a tray, closing minimises instead of hiding, so the window can still be reached.
    tray.available = false;
    open();
    window->close();
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->isMinimized());
    EXPECT_FALSE(tray.shown);
}

TEST_F(MainWindowTest, TheTrayMenuAlsoOpensOverTheWindow) {
    // Where the desktop has no tray, this is the way to the menu's commands.
    tray.available = false;
    open();
    // The event carries both the local and the global position, and it is sent directly to the
    // window.
    QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(10, 10), window->mapToGlobal(QPoint(10, 10)));
    QApplication::sendEvent(window.get(), &click);
    ASSERT_TRUE(window->trayMenu().isVisible());
    // The action is found by the object name that controlName gives ID_EXIT.
    QAction* exit = window->trayMenu().findChild<QAction*>(controlName(ID_EXIT));
    ASSERT_TRUE(exit && exit->isEnabled());
    exit->trigger();
    EXPECT_EQ(quits, 1);
}

TEST_F(MainWindowTest, ExitWhileIdleEndsAtOnce) {
    open();
    window->addTrayIcon();
    // While idle there is nothing to hang up, so Exit quits at once and removes the icon.
    window->runCommand(ID_EXIT);
    EXPECT_EQ(quits, 1);
    EXPECT_FALSE(tray.shown);
}

TEST_F(MainWindowTest, ExitWhileConnectedEndsOnlyAfterTheHangUp) {
    open();
    bring(Dialer::Connected);
    window->addTrayIcon();
    // With a live connection, Exit first hangs up, and the quit waits for the end of the hang-up.
    window->runCommand(ID_EXIT);
    EXPECT_EQ(quits, 0) << "the hang-up is still under way";
    ASSERT_TRUE(waitUntil([this] { return quits == 1; }));
    // The connection handle is back to 0 once the hang-up has finished.
    EXPECT_EQ(sheet().dialer()._rasConn.load(), 0u);
}

TEST_F(MainWindowTest, DisconnectRemovesTheIconAndEndsOnTheLoginPage) {
    open();
    bring(Dialer::Connected);
    // The progress page is made active first, so the move back to the login page after the hang-up
    // can be observed.
    sheet().setActivePage(PAGE_PROGRESS);
    window->addTrayIcon();
    window->runCommand(ID_DISCONNECT);
    EXPECT_FALSE(tray.shown) << "the icon goes at once";
    ASSERT_TRUE(waitUntil([this] { return sheet().activeIndex() == PAGE_LOGIN; }));
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(quits, 0);
}

TEST_F(MainWindowTest, TheCustomerCenterAndHelpOpenInTheBrowser) {
    open();
    window->runCommand(ID_CUSTOMER_CENTER);
    window->runCommand(ID_HELP);
    ASSERT_EQ(openedUrls.size(), 2u);
    // The customer centre opens at the root of the centre's host, and help opens as a local file
    // address.
    EXPECT_EQ(openedUrls[0], "http://" + center.hostText() + "/");
    EXPECT_EQ(openedUrls[1].rfind("file:///", 0), 0u);
    EXPECT_NE(openedUrls[1].find("/help/en/index.html"), std::string::npos);
}

TEST_F(MainWindowTest, OnlyWebAddressesAreOpened) {
    open();
    // None of these is an http or https address with a host, so none reaches the browser.
    for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "ftp://x/", "http://", "smb://host/share"})
        sheet().openWebPage(url);
    EXPECT_TRUE(openedUrls.empty());
    sheet().openWebPage("https://www.corvane.net/notice?id=1");
    EXPECT_EQ(openedUrls, std::vector<std::string>{"https://www.corvane.net/notice?id=1"});
}

TEST_F(MainWindowTest, SilentStartLogsInHiddenWithTheLastUsedCredential) {
    saveCredential("jack", "jack-pw", true);
    {
        // The scoped document saves the silent-autorun setting before the window loads the
        // configuration.
        ConfigDocument document(prompt);
        ASSERT_TRUE(document.Load());
        document.SetAutorunSilent(true);
        ASSERT_TRUE(document.Save());
    }
    addUser("jack", "jack-pw");
    open(false);
    window->start();
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(tray.shown);
    ASSERT_TRUE(waitUntil([this] { return onProgressPage(); }));
    EXPECT_FALSE(window->isVisible()) << "a successful silent login stays in the tray";
    // Exactly one login request is sent, and it carries the saved credential.
    const auto requests = center.requestsTo(center.authPath);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].field("username"), "jack");
    EXPECT_EQ(requests[0].field("password"), "jack-pw");
}

TEST_F(MainWindowTest, SilentStartWithoutASavedCredentialShowsTheWindow) {
    {
        ConfigDocument document(prompt);
        ASSERT_TRUE(document.Load());
        document.SetAutorunSilent(true);
        ASSERT_TRUE(document.Save());
    }
    open(false);
    window->start();
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(tray.shown);
    settle();
    // settle lets pending events run; a silent start without a credential sends no request to the
    // centre.
    EXPECT_TRUE(center.requests().empty());
}

TEST_F(MainWindowTest, ASilentLoginThatIsRefusedShowsTheWindowWithTheQuestion) {
    saveCredential("kate", "old-pw", true);
    {
        ConfigDocument document(prompt);
        ASSERT_TRUE(document.Load());
        document.SetAutorunSilent(true);
        ASSERT_TRUE(document.Save());
    }
    tools::CenterUser refused;
    refused.reply.success = false;
    // The centre refuses this user, and the prompt is given IDNO as its answer to the question
    // that follows.
    refused.reply.errorCode = "InvalidPassword";
    refused.reply.errorText = "Wrong password.";
    center.setUser("kate", refused);
    prompt.addAnswer(IDNO);
    open(false);
    window->start();
    // The refusal surfaces as a question, and the window comes out of the tray to ask it.
    ASSERT_TRUE(waitUntil([this] { return !prompt.asked().empty(); }));
    settle();
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(tray.shown);
}

TEST_F(MainWindowTest, EscapeOnTheNoticesPageOfALiveConnectionGoesToTheTray) {
    open();
    bring(Dialer::Connected);
    sheet().setActivePage(PAGE_NOTICES);
    // Escape on the notices page of a live connection goes to the tray without quitting.
    QTest::keyClick(&sheet(), Qt::Key_Escape);
    EXPECT_TRUE(tray.shown);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(quits, 0);
}

TEST_F(MainWindowTest, AboutBoxShowsTheVersion) {
    CAboutDlg about;
    const QString text = findControl<QLabel>(&about, IDC_ABOUT_TEXT)->text();
    // The about text starts with the dotted version and ends with the same version separated by
    // commas.
    EXPECT_TRUE(text.startsWith("Version: 2.1.0.7\nCompany: ")) << text.toStdString();
    EXPECT_TRUE(text.endsWith("Fixed Version: 2,1,0,7")) << text.toStdString();
}

TEST_F(MainWindowTest, EveryControlOfTheStartWindowsHasANameAndATabStop) {
    open();
    // Each problem found is reported as its own failure, naming the window it came from.
    for (const auto& fault : accessibilityProblems(window.get())) ADD_FAILURE() << "main window: " << fault;
    CAboutDlg about;
    for (const auto& fault : accessibilityProblems(&about)) ADD_FAILURE() << "about box: " << fault;
    for (QAction* action : window->trayMenu().actions())
        if (!action->isSeparator()) {
            // Every non-separator menu action needs text, so assistive tools have a name to
            // announce.
            EXPECT_FALSE(action->text().isEmpty()) << action->objectName().toStdString();
        }
}

}  // namespace
}  // namespace corvane::testing
