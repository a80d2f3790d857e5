// The dialer against a real NetworkManager whose L2TP plugin is the stand-in
// (standin-l2tp-plugin.py): tunnels come up on a TUN device without PPP.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <thread>

#include "NmFixture.h"
#include "dialer/DeviceCheck.h"
#include "dialer/RasConnector.h"
#include "dialer/nm/NmRemoteAccess.h"
#include "dialer/nm/NmStateMap.h"
#include "support/QueueTarget.h"

namespace corvane {
namespace {

using namespace std::chrono_literals;
using testing::NmFixture;
using testing::PostedMessage;
using testing::QueueTarget;
using testing::shell;

::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new NmFixture("standin"));

constexpr char kServer[] = "198.51.100.1";

class NmDialTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!NmFixture::skipReason().empty()) GTEST_SKIP() << NmFixture::skipReason();
        ASSERT_TRUE(NmFixture::ready()) << "no NetworkManager";
        service = std::make_unique<NmRemoteAccess>();
        connector = std::make_unique<RasConnector>(*service);
    }

    void TearDown() override {
        connector.reset();
        service.reset();
        // Wait until the stand-in is idle again, so the next test starts clean.
        for (int i = 0; i < 100 && !activeVpns().empty(); ++i) std::this_thread::sleep_for(100ms);
    }

    static std::string activeVpns() {
        return shell("nmcli -t -f NAME,TYPE connection show --active | grep ':vpn$'");
    }
    static bool profileExists(const std::string& name) {
        int status = 0;
        shell("nmcli -t -f NAME connection show | grep -qx '" + name + "'", &status);
        return status == 0;
    }

    // The dialer's messages until one with wParam `last` or a non-zero lParam.
    std::vector<PostedMessage> until(int last) {
        std::vector<PostedMessage> seen;
        for (;;) {
            auto m = target.nextOf(RasConnectorMessage, 60s);
            if (!m) {
                ADD_FAILURE() << "no state " << last << " within a minute";
                return seen;
            }
            seen.push_back(*m);
            if (static_cast<int>(m->wParam) == last || m->lParam != 0) return seen;
        }
    }

    std::vector<int> statesOf(const std::vector<PostedMessage>& messages) {
        std::vector<int> states;
        for (const auto& m : messages) states.push_back(static_cast<int>(m.wParam));
        return states;
    }

    void dialConnected(bool useRoutingTable = false, const std::string& password = "secret") {
        ASSERT_TRUE(connector->connect(&target, "user1", password, kServer, useRoutingTable));
        auto messages = until(RasState::Connected);
        ASSERT_FALSE(messages.empty());
        ASSERT_EQ(messages.back().wParam, static_cast<uintptr_t>(RasState::Connected))
            << "failed with " << messages.back().lParam;
    }

    void hangUpAndExpectHungUp() {
        connector->disconnect();
        auto m = target.nextOf(RasConnectorMessage, 60s);
        ASSERT_TRUE(m);
        EXPECT_EQ(m->wParam, static_cast<uintptr_t>(STATE_HUNG_UP));
        EXPECT_EQ(m->lParam, 0);
    }

    std::unique_ptr<NmRemoteAccess> service;
    std::unique_ptr<RasConnector> connector;
    QueueTarget target;
};

TEST_F(NmDialTest, TheL2tpDeviceIsFound) {
    EXPECT_TRUE(hasL2tpVpnDevice(*service));
}

TEST_F(NmDialTest, DialReportsTheRoadAndTheTunnelWorks) {
    std::int64_t before = std::time(nullptr);
    ASSERT_TRUE(connector->connect(&target, "user1", "secret", kServer, false));
    auto messages = until(RasState::Connected);
    EXPECT_EQ(statesOf(messages), nm::dialRoad());
    EXPECT_GE(connector->connectTime.load(), before);
    EXPECT_EQ(connector->dialedNumber, kServer);

    // The profile exists while connected, only in memory, and holds no password.
    EXPECT_TRUE(profileExists("corvane"));
    EXPECT_EQ(shell("grep -ril -e corvane -e secret '" + NmFixture::dir() + "/keyfiles'"), "");
    EXPECT_EQ(shell("nmcli -g vpn.data connection show corvane").find("secret"), std::string::npos);
    EXPECT_NE(shell("nmcli -g vpn.data connection show corvane").find("refuse-chap = yes"), std::string::npos);

    std::uint32_t client = 0, server = 0;
    ASSERT_TRUE(connector->getProjectionInfo(client, server));
    EXPECT_EQ(connector->clientAddress, "100.64.0.2");
    EXPECT_EQ(connector->serverAddress, "100.64.0.1");
    EXPECT_EQ(client, inet_addr("100.64.0.2"));
    EXPECT_EQ(server, inet_addr("100.64.0.1"));

    // Bytes sent into the tunnel are counted.
    int sock = socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(sock, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(9);
    to.sin_addr.s_addr = server;
    char payload[500] = {};
    for (int i = 0; i < 10; ++i) {
        sendto(sock, payload, sizeof payload, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    }
    close(sock);
    RasStatistics stats;
    for (int i = 0; i < 100; ++i) {
        ASSERT_EQ(service->getConnectionStatistics(connector->_rasConn.load(), stats), 0u);
        if (stats.framesXmited >= 10) break;
        std::this_thread::sleep_for(100ms);
    }
    EXPECT_GE(stats.framesXmited, 10u);
    EXPECT_GE(stats.bytesXmited, 10u * sizeof payload);

    hangUpAndExpectHungUp();
    EXPECT_EQ(connector->_rasConn.load(), 0u);
    EXPECT_FALSE(profileExists("corvane"));
    EXPECT_FALSE(target.nextOf(RasConnectorMessage, 1s).has_value());  // never a lost connection
}

TEST_F(NmDialTest, NeverDefaultFollowsRoutingTableUse) {
    struct Case {
        bool useRoutingTable;
        const char* neverDefault;
        bool defaultThroughTunnel;
    };
    for (const Case c : {Case{true, "yes", false}, Case{false, "no", true}}) {
        SCOPED_TRACE(c.useRoutingTable ? "routing table" : "full tunnel");
        dialConnected(c.useRoutingTable);
        EXPECT_EQ(shell("nmcli -g ipv4.never-default connection show corvane"), std::string(c.neverDefault) + "\n");
        bool viaTunnel = shell("ip -4 route show default").find("cvtun0") != std::string::npos;
        EXPECT_EQ(viaTunnel, c.defaultThroughTunnel);
        hangUpAndExpectHungUp();
    }
}

TEST_F(NmDialTest, LoginFailureArrivesAs691) {
    ASSERT_TRUE(connector->connect(&target, "user1", "wrong", kServer, false));
    auto messages = until(RasState::Connected);
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back().lParam, 691);
    EXPECT_NE(messages.back().wParam, static_cast<uintptr_t>(RasState::Connected));
    hangUpAndExpectHungUp();
    EXPECT_FALSE(profileExists("corvane"));
}

TEST_F(NmDialTest, DropIsReportedAsConnectionLost) {
    dialConnected();
    shell("dbus-send --system --print-reply --dest=org.freedesktop.NetworkManager.l2tp "
          "/org/freedesktop/NetworkManager/VPN/Plugin net.corvane.test.StandIn.Drop >/dev/null");
    auto m = target.nextOf(RasConnectorMessage, 60s);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->wParam, static_cast<uintptr_t>(STATE_CONNECTION_LOST));
    EXPECT_EQ(m->lParam, 0);
    EXPECT_EQ(connector->_rasConn.load(), 0u);
    EXPECT_FALSE(profileExists("corvane"));
    connector->stopWatch();
}

TEST_F(NmDialTest, StaleForeignL2tpVpnIsHungUpBeforeTheDial) {
    ASSERT_EQ(shell("nmcli connection add type vpn con-name other vpn-type l2tp autoconnect no "
                    "vpn.data 'gateway=198.51.100.1, user=someone, password-flags=0, ipsec-enabled=no' "
                    "vpn.secrets password=secret ipv6.method disabled >/dev/null 2>&1; "
                    "nmcli --wait 30 connection up other >/dev/null 2>&1; echo $?"),
              "0\n");
    ASSERT_NE(activeVpns().find("other"), std::string::npos);

    dialConnected();
    std::string active = activeVpns();
    EXPECT_EQ(active.find("other"), std::string::npos) << active;
    EXPECT_NE(active.find("corvane"), std::string::npos) << active;
    hangUpAndExpectHungUp();
    shell("nmcli connection delete other >/dev/null 2>&1");
}

}  // namespace
}  // namespace corvane
