// The whole road against a real NetworkManager (in its own namespace, with the stand-in L2TP
// plugin): login at the substitute center, dial, the static-address check, routes through
// the tunnel, the tunnel echo, the notices, the disconnect back to the login page; and a
// tunnel the server drops, which the wizard dials again by itself.
#include <QAction>
#include <QListWidget>
#include <QMenu>

#include <arpa/inet.h>

#include <fstream>
#include <sstream>

#include "NmFixture.h"
#include "ProgressFixture.h"
#include "app/TrayRules.h"
#include "dialer/nm/NmRemoteAccess.h"
#include "routing/RouteItem.h"
#include "wizard/CCorvaneNotice.h"

namespace corvane::testing {
namespace {

// NetworkManager's namespace is joined before the application starts any thread.
const auto* const nmEnvironment = ::testing::AddGlobalTestEnvironment(new NmFixture("standin"));
// Registered after the NetworkManager environment, so gtest sets it up afterwards and the XML and
// Qt setup happen inside that namespace.
const auto* const xmlEnvironment = ::testing::AddGlobalTestEnvironment(new XmlLibraryEnvironment);
const auto* const qtEnvironment = ::testing::AddGlobalTestEnvironment(new QtApplicationEnvironment);

constexpr char kPeer[] = "198.51.100.1";        // the VPN server's address
constexpr char kRoutedHost[] = "203.0.113.7";   // a destination routed through the tunnel

// ICMP echo requests this namespace has sent.
long echoRequestsSent() {
    // /proc/net/snmp lists each protocol as a header line of field names followed by a line of
    // values. The Icmp pair is found by its prefix, and OutEchos is read by matching position. The
    // function returns -1 if the pair or the field is absent.
    std::ifstream snmp("/proc/net/snmp");
    std::string header, values;
    while (std::getline(snmp, header) && std::getline(snmp, values)) {
        if (header.rfind("Icmp:", 0) != 0) continue;
        std::istringstream names(header), numbers(values);
        std::string name, number;
        while (names >> name && numbers >> number)
            if (name == "OutEchos") return std::stol(number);
    }
    return -1;
}

class EndToEndTest : public ProgressFixture {
protected:
    void SetUp() override {
        // A fixture that reports a skip reason skips the test. Only an environment that should
        // work but is not ready counts as a failure.
        if (!NmFixture::skipReason().empty()) GTEST_SKIP() << NmFixture::skipReason();
        ASSERT_TRUE(NmFixture::ready()) << "no NetworkManager";
        ProgressFixture::SetUp();
        names = {{"vpn1.varnex.corvane.net", {kPeer}}};
        // The reply announces the client address, which is checked after connecting as the address
        // actually assigned.
        tools::CenterUser user = subscriber({"vpn1.varnex.corvane.net"}, "100.64.0.2");
        user.reply.notes = {{"1", "2024-01-10", "http://www.corvane.net/notice/1", "Maintenance", std::nullopt,
                             "#000080", "The servers will be maintained on Sunday."}};
        // Any other password would be refused by the plugin, not by the center.
        user.password = "secret";  // the stand-in plugin takes only this one
        center.setUser("pat", user);
        retrySettings(true, 2, false);
    }
    void TearDown() override {
        ProgressFixture::TearDown();
        // The window was given the raw service pointer, so the service is released only after the
        // fixture's teardown has closed the window.
        service.reset();
        // The stand-in must be idle before the next test dials.
        for (int i = 0; i < 100 && !shell("nmcli -t -f TYPE connection show --active | grep -x vpn").empty(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }

    void openWithRoutes() {
        service = std::make_unique<NmRemoteAccess>();
        openFast(prompt, service.get());
        // Adds one host route and turns route use on, so after connecting, that host and only that
        // host is expected on the tunnel device.
        config().AddRouteItem(RouteItem(kRoutedHost, "", ""));
        config().SetRouteUse(true);
    }

    bool logInAtTheCenter() {
        type("pat", "secret");
        clickConnect();
        // Returns true once the progress page shows, meaning the center accepted the login.
        // Connecting is waited for separately.
        return waitUntil([this] { return onProgressPage(); });
    }
    bool connected() { return sheet().activeIndex() == PAGE_NOTICES; }
    std::string routeTo(const char* host) { return shell(std::string("ip -4 route show ") + host); }
    void trayCommand(int id) {
        window->updateTrayMenu();
        QAction* action = window->trayMenu().findChild<QAction*>(controlName(id));
        ASSERT_TRUE(action && action->isEnabled()) << id;
        action->trigger();
    }

    std::unique_ptr<NmRemoteAccess> service;
};

TEST_F(EndToEndTest, FromTheLoginToTheNoticesAndBack) {
    openWithRoutes();
    // The counter is read before logging in, so any increase afterwards comes from the tunnel
    // echo.
    const long echoesBefore = echoRequestsSent();
    ASSERT_TRUE(logInAtTheCenter());
    ASSERT_TRUE(waitUntil([this] { return connected(); }, std::chrono::seconds(60))) << status() << " / " << detail();

    // The streamed first question is evaluated only when the check fails, which is exactly when a
    // question was asked.
    EXPECT_TRUE(prompt.asked().empty()) << prompt.asked().front().text;
    EXPECT_EQ(sheet().dialer().clientAddress, "100.64.0.2") << "the announced address was assigned";
    EXPECT_NE(routeTo(kRoutedHost).find("cvtun0"), std::string::npos) << shell("ip -4 route");
    // Only the routed host goes through the tunnel; a default route on the tunnel device would
    // carry all traffic.
    EXPECT_TRUE(shell("ip -4 route show default dev cvtun0").empty()) << "the default route stays off the tunnel";
    EXPECT_TRUE(sheet().echo().IsRunning());
    EXPECT_TRUE(waitUntil([&] { return echoRequestsSent() > echoesBefore; }, std::chrono::seconds(5)))
        << "the tunnel echo sends its first request";
    EXPECT_EQ(findControl<QListWidget>(window.get(), IDC_NOTICE_LIST)->count(), 1);
    // The wizard's profile must be the only active connection of type vpn.
    EXPECT_EQ(shell("nmcli -t -f NAME,TYPE connection show --active | grep ':vpn$'"), "corvane:vpn\n");

    trayCommand(ID_DISCONNECT);
    ASSERT_TRUE(waitUntil([this] { return sheet().activeIndex() == PAGE_LOGIN; }, std::chrono::seconds(30)));
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(sheet().echo().IsRunning());
    EXPECT_TRUE(waitUntil([this] { return routeTo(kRoutedHost).empty(); }, std::chrono::seconds(10)))
        << "the route went with the tunnel";
    // After the disconnect, the profile is removed from NetworkManager, not just deactivated.
    EXPECT_TRUE(shell("nmcli -t -f NAME connection show | grep -x corvane").empty()) << "the profile is deleted";
    EXPECT_EQ(quits, 0);
}

TEST_F(EndToEndTest, ADroppedTunnelIsDialedAgainByItself) {
    openWithRoutes();
    ASSERT_TRUE(logInAtTheCenter());
    ASSERT_TRUE(waitUntil([this] { return connected(); }, std::chrono::seconds(60))) << status() << " / " << detail();
    // The tray icon is added so the window could hide to the tray. The check below expects it to
    // come back anyway when the tunnel drops.
    window->addTrayIcon();

    // A D-Bus call to the plugin's test method drops the tunnel from the server side. The wizard
    // must notice, show the progress page and dial again without asking anything.
    shell("dbus-send --system --print-reply --dest=org.freedesktop.NetworkManager.l2tp "
          "/org/freedesktop/NetworkManager/VPN/Plugin net.corvane.test.StandIn.Drop >/dev/null");
    ASSERT_TRUE(waitUntil([this] { return onProgressPage(); }, std::chrono::seconds(30)));
    EXPECT_TRUE(window->isVisible()) << "the window comes back";
    ASSERT_TRUE(waitUntil([this] { return connected(); }, std::chrono::seconds(60))) << status() << " / " << detail();
    // The routes are reapplied on the new tunnel, not carried over from the dropped one.
    EXPECT_NE(routeTo(kRoutedHost).find("cvtun0"), std::string::npos) << "the routes are applied again";
    EXPECT_TRUE(sheet().echo().IsRunning());
    EXPECT_TRUE(prompt.asked().empty());
}

}  // namespace
}  // namespace corvane::testing
