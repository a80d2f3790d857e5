// The server list made from the center's reply: names resolved in order, unresolvable ones
// left out, and the addresses each dial takes.
#include <QTimer>

#include "dialer/RasTypes.h"
#include "support/WizardFixture.h"

namespace corvane::testing {
namespace {

// Logs in through the shared wizard fixture, then calls the sheet's server-list methods directly
// instead of waiting for the progress page's own dials.
class ServerListTest : public WizardFixture {
protected:
    // Logs in as a user whose reply lists `servers`, up to the progress page.
    void loginWith(std::vector<tools::ServerListing> servers) {
        // Registers the user with this reply, opens the window, logs in and waits until the
        // progress page is shown.
        addUser("ivy", "pw", std::move(servers));
        open();
        type("ivy", "pw");
        clickConnect();
        ASSERT_TRUE(waitUntil([this] { return onProgressPage(); }));
    }

    // Dials the current entry and returns the number the dialer was given.
    std::string dial(bool advance) {
        // With `advance` false the current address of the current entry is dialed; with true the
        // entry first steps to its next address.
        sheet().dialCurrentServer(nullptr, advance);
        return sheet().dialer().dialedNumber;
    }
};

TEST_F(ServerListTest, TwoServersAreWarnedAboutAndTriedInReplyOrder) {
    // Only the second name is set here; the first resolves through the fixture's own names, so its
    // dial below expects 127.0.1.1.
    names["vpn2.varnex.corvane.net"] = {"127.0.2.1"};
    loginWith({{"vpn1.varnex.corvane.net", "false"}, {"vpn2.varnex.corvane.net", "true"}});
    // A reply with two servers brings exactly one warning, with an OK button only.
    const auto asked = prompt.asked();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].text, loadString(2205));
    EXPECT_EQ(asked[0].caption, loadString(2207));
    EXPECT_EQ(asked[0].buttons, PromptButtons::Ok);

    ASSERT_EQ(sheet().serverList().size(), 2u);
    EXPECT_EQ(dial(false), "127.0.1.1");
    // advanceServer returns true while another entry follows; past the last one it returns false
    // and no current entry remains.
    ASSERT_TRUE(sheet().advanceServer());
    EXPECT_EQ(sheet().currentServer().name(), "vpn2.varnex.corvane.net");
    EXPECT_EQ(dial(false), "127.0.2.1");
    EXPECT_FALSE(sheet().advanceServer()) << "the end of the list";
    EXPECT_FALSE(sheet().hasCurrentServer());
}

TEST_F(ServerListTest, AServerWithThreeAddressesIsDialedCyclically) {
    names["vpn1.varnex.corvane.net"] = {"127.0.3.1", "127.0.3.2", "127.0.3.3"};
    loginWith({{"vpn1.varnex.corvane.net", "false"}});
    EXPECT_TRUE(prompt.asked().empty());
    const ServerEntry& entry = sheet().currentServer();
    EXPECT_EQ(entry.addresses().size(), 3u);
    EXPECT_FALSE(entry.isSingle());
    // Each dial(true) moves one address on, and after the third it wraps back to the first.
    EXPECT_EQ(dial(false), "127.0.3.1");
    EXPECT_EQ(dial(true), "127.0.3.2");
    EXPECT_EQ(dial(true), "127.0.3.3");
    EXPECT_EQ(dial(true), "127.0.3.1");
    EXPECT_EQ(remoteAccess.lastDialParams()->userName, "ivy");
}

TEST_F(ServerListTest, NamesThatDoNotResolveAreLeftOut) {
    // An empty address list makes the lookup fail, so the entry is dropped and the remaining ones
    // keep their order.
    names["gone.varnex.corvane.net"] = {};  // answers "no such host"
    names["vpn3.varnex.corvane.net"] = {"127.0.3.9"};
    loginWith({{"gone.varnex.corvane.net", "false"}, {"vpn3.varnex.corvane.net", "false"}});
    ASSERT_EQ(sheet().serverList().size(), 1u);
    EXPECT_EQ(sheet().currentServer().name(), "vpn3.varnex.corvane.net");
}

TEST_F(ServerListTest, WhenNoNameResolvesTheListIsEmpty) {
    names["gone.varnex.corvane.net"] = {};
    loginWith({{"gone.varnex.corvane.net", "false"}});
    EXPECT_TRUE(sheet().serverList().empty());
    EXPECT_FALSE(sheet().hasCurrentServer());
}

TEST_F(ServerListTest, TheWindowKeepsWorkingWhileNamesResolve) {
    // A resolver that takes its time: the window thread goes on meanwhile.
    releaseLookups = false;
    WizardServices slow = services();
    slow.hostLookup = [this](const std::string&, std::vector<uint32_t>& addresses) {
        while (!releaseLookups) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // One address, given in network byte order.
        addresses = {htonl(0x7F000101)};
        return 0;
    };
    addUser("ivy", "pw");
    window = std::make_unique<CKestoDlg>(std::move(slow), tray);
    config().SetCenterHost(center.hostText());
    window->show();
    type("ivy", "pw");
    clickConnect();
    // Once the build has started, a 10 ms timer must tick five times, which shows the window's
    // event loop keeps running while the lookup is held.
    ASSERT_TRUE(waitUntil([this] { return sheet().isBuildingServerList(); }));
    int ticks = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&ticks] { ++ticks; });
    tick.start(10);
    ASSERT_TRUE(waitUntil([&ticks] { return ticks >= 5; }));
    EXPECT_EQ(sheet().activeIndex(), PAGE_LOGIN);
    // Releasing the lookup lets the build finish with its single address.
    releaseLookups = true;
    ASSERT_TRUE(waitUntil([this] { return onProgressPage(); }));
    EXPECT_EQ(sheet().serverList().size(), 1u);
}

}  // namespace
}  // namespace corvane::testing
