// The dialer against a real NetworkManager whose L2TP plugin is the stand-in
// (standin-l2tp-plugin.py): tunnels come up on a TUN device without PPP.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <thread>

#include "NmFixture.h"
#include "dialer/DeviceCheck.h"
#include "dialer/RasConnector.h"
#include "dialer/nm/NmRemoteAccess.h"
#include "dialer/nm/NmSecretAgent.h"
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

// Dialed as the "phone number"; the tests expect it back in dialedNumber and use it as the gateway
// of the foreign profile.
constexpr char kServer[] = "198.51.100.1";

class NmDialTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Not being root skips the test. Being root while the environment is not ready is a
        // failure, because the start was tried and went wrong.
        if (!NmFixture::skipReason().empty()) GTEST_SKIP() << NmFixture::skipReason();
        ASSERT_TRUE(NmFixture::ready()) << "no NetworkManager";
        service = std::make_unique<NmRemoteAccess>();
        // The connector keeps a reference to the service, so TearDown resets the connector before
        // the service.
        connector = std::make_unique<RasConnector>(*service);
    }

    void TearDown() override {
        connector.reset();
        service.reset();
        // Wait until the stand-in is idle again, so the next test starts clean.
        for (int i = 0; i < 100 && !activeVpns().empty(); ++i) std::this_thread::sleep_for(100ms);
    }

    static std::string activeVpns() {
        // nmcli -t prints NAME:TYPE lines; grep keeps those ending in ":vpn", so empty output
        // means no VPN is active.
        return shell("nmcli -t -f NAME,TYPE connection show --active | grep ':vpn$'");
    }
    static bool profileExists(const std::string& name) {
        int status = 0;
        // grep -qx matches a whole line and sets exit status 0 only when the name is listed.
        shell("nmcli -t -f NAME connection show | grep -qx '" + name + "'", &status);
        return status == 0;
    }

    // The dialer's messages until one with wParam `last` or a non-zero lParam.
    std::vector<PostedMessage> until(int last) {
        // Stops at the first message whose wParam is `last` or whose lParam carries an error code.
        // A failed login, for example, ends the list with lParam 691. On a minute of silence it
        // records a failure and returns what it has.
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
        // ASSERT inside a helper ends only the helper, so a failed dial here lets the calling test
        // go on.
        ASSERT_TRUE(connector->connect(&target, "user1", password, kServer, useRoutingTable));
        auto messages = until(RasState::Connected);
        ASSERT_FALSE(messages.empty());
        // The last message must be Connected, and its lParam is printed so a failed dial shows its
        // error code.
        ASSERT_EQ(messages.back().wParam, static_cast<uintptr_t>(RasState::Connected))
            << "failed with " << messages.back().lParam;
    }

    void hangUpAndExpectHungUp() {
        // A hang-up must post exactly one next message: HUNG_UP with no error.
        connector->disconnect();
        auto m = target.nextOf(RasConnectorMessage, 60s);
        ASSERT_TRUE(m);
        EXPECT_EQ(m->wParam, static_cast<uintptr_t>(STATE_HUNG_UP));
        EXPECT_EQ(m->lParam, 0);
    }

    std::unique_ptr<NmRemoteAccess> service;
    std::unique_ptr<RasConnector> connector;
    // Collects what the connector posts; connect is handed its address as the message target.
    QueueTarget target;
};

TEST_F(NmDialTest, TheL2tpDeviceIsFound) {
    EXPECT_TRUE(hasL2tpVpnDevice(*service));
}

TEST_F(NmDialTest, DialReportsTheRoadAndTheTunnelWorks) {
    std::int64_t before = std::time(nullptr);
    ASSERT_TRUE(connector->connect(&target, "user1", "secret", kServer, false));
    auto messages = until(RasState::Connected);
    // The whole sequence must equal the dial road, with no skipped, repeated or extra state.
    EXPECT_EQ(statesOf(messages), nm::dialRoad());
    // connectTime is compared as seconds, so it must be set during this dial and not before it
    // began.
    EXPECT_GE(connector->connectTime.load(), before);
    EXPECT_EQ(connector->dialedNumber, kServer);

    // The profile exists while connected, only in memory, and holds no password.
    EXPECT_TRUE(profileExists("corvane"));
    // grep -ril lists files under keyfiles holding either word, ignoring case; empty output means
    // nothing reached disk.
    EXPECT_EQ(shell("grep -ril -e corvane -e secret '" + NmFixture::dir() + "/keyfiles'"), "");
    EXPECT_EQ(shell("nmcli -g vpn.data connection show corvane").find("secret"), std::string::npos);
    EXPECT_NE(shell("nmcli -g vpn.data connection show corvane").find("refuse-chap = yes"), std::string::npos);

    std::uint32_t client = 0, server = 0;
    // Both addresses come back in network byte order, the same form inet_addr yields.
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
    // The counters are polled for up to 10 s because they can lag behind the sends.
    for (int i = 0; i < 100; ++i) {
        ASSERT_EQ(service->getConnectionStatistics(connector->_rasConn.load(), stats), 0u);
        if (stats.framesXmited >= 10) break;
        std::this_thread::sleep_for(100ms);
    }
    EXPECT_GE(stats.framesXmited, 10u);
    EXPECT_GE(stats.bytesXmited, 10u * sizeof payload);

    hangUpAndExpectHungUp();
    // After the hang-up the connection handle is cleared and the profile removed.
    EXPECT_EQ(connector->_rasConn.load(), 0u);
    EXPECT_FALSE(profileExists("corvane"));
    // After HUNG_UP nothing more may arrive within 1 s, so a hang-up is never reported as a lost
    // connection.
    EXPECT_FALSE(target.nextOf(RasConnectorMessage, 1s).has_value());  // never a lost connection
}

TEST_F(NmDialTest, NeverDefaultFollowsRoutingTableUse) {
    struct Case {
        bool useRoutingTable;
        const char* neverDefault;
        bool defaultThroughTunnel;
    };
    // With the routing table the profile is never-default and the default route stays off cvtun0;
    // a full tunnel takes the default route.
    for (const Case c : {Case{true, "yes", false}, Case{false, "no", true}}) {
        SCOPED_TRACE(c.useRoutingTable ? "routing table" : "full tunnel");
        dialConnected(c.useRoutingTable);
        // nmcli -g prints the bare value followed by a newline.
        EXPECT_EQ(shell("nmcli -g ipv4.never-default connection show corvane"), std::string(c.neverDefault) + "\n");
        bool viaTunnel = shell("ip -4 route show default").find("cvtun0") != std::string::npos;
        EXPECT_EQ(viaTunnel, c.defaultThroughTunnel);
        hangUpAndExpectHungUp();
    }
}

TEST_F(NmDialTest, LoginFailureArrivesAs691) {
    ASSERT_TRUE(connector->connect(&target, "user1", "wrong", kServer, false));
    // until stops at the message that carries the error, before Connected is ever reached.
    auto messages = until(RasState::Connected);
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back().lParam, 691);
    EXPECT_NE(messages.back().wParam, static_cast<uintptr_t>(RasState::Connected));
    // A failed dial still needs a disconnect, which posts HUNG_UP and removes the profile.
    hangUpAndExpectHungUp();
    EXPECT_FALSE(profileExists("corvane"));
}

TEST_F(NmDialTest, DropIsReportedAsConnectionLost) {
    dialConnected();
    // Calls the test plugin's Drop method over the system bus, ending the tunnel from outside the
    // dialer.
    shell("dbus-send --system --print-reply --dest=org.freedesktop.NetworkManager.l2tp "
          "/org/freedesktop/NetworkManager/VPN/Plugin net.corvane.test.StandIn.Drop >/dev/null");
    auto m = target.nextOf(RasConnectorMessage, 60s);
    ASSERT_TRUE(m);
    // A drop from outside arrives as CONNECTION_LOST with no error code, and it clears the handle
    // and the profile without any disconnect call.
    EXPECT_EQ(m->wParam, static_cast<uintptr_t>(STATE_CONNECTION_LOST));
    EXPECT_EQ(m->lParam, 0);
    EXPECT_EQ(connector->_rasConn.load(), 0u);
    EXPECT_FALSE(profileExists("corvane"));
    connector->stopWatch();
}

TEST_F(NmDialTest, StaleForeignL2tpVpnIsHungUpBeforeTheDial) {
    // Creates and brings up a foreign L2TP profile "other" to the same gateway; the output must
    // end in nmcli's exit status 0.
    ASSERT_EQ(shell("nmcli connection add type vpn con-name other vpn-type l2tp autoconnect no "
                    "vpn.data 'gateway=198.51.100.1, user=someone, password-flags=0, ipsec-enabled=no' "
                    "vpn.secrets password=secret ipv6.method disabled >/dev/null 2>&1; "
                    "nmcli --wait 30 connection up other >/dev/null 2>&1; echo $?"),
              "0\n");
    ASSERT_NE(activeVpns().find("other"), std::string::npos);

    dialConnected();
    std::string active = activeVpns();
    // The dial must have taken "other" down and left only its own profile active.
    EXPECT_EQ(active.find("other"), std::string::npos) << active;
    EXPECT_NE(active.find("corvane"), std::string::npos) << active;
    hangUpAndExpectHungUp();
    // "other" was added as a saved profile, so it is deleted here to keep later tests clean.
    shell("nmcli connection delete other >/dev/null 2>&1");
}

// With no network connection up NetworkManager refuses the VPN ("Could not find source
// connection"): a failure the user can retry once a network is up, not the fatal 711.
TEST_F(NmDialTest, NoNetworkRefusalIsRetryable) {
    // Brings down the connection named "base", so no network connection is up.
    ASSERT_EQ(shell("nmcli --wait 30 connection down base >/dev/null 2>&1; echo $?"), "0\n");
    try {
        connector->connect(&target, "user1", "secret", kServer, false);
        ADD_FAILURE() << "the dial was accepted without a network";
    } catch (ExRasException& e) {
        // connect throws instead of returning false, with Unreachable, and its text is the one
        // rasErrorString gives.
        EXPECT_EQ(e.code, RasError::Unreachable);
        EXPECT_EQ(e.errorText(), rasErrorString(RasError::Unreachable).value_or("<none>"));
    }
    // A refusal at connect time posts no message at all.
    EXPECT_FALSE(target.nextOf(RasConnectorMessage, 500ms).has_value());  // nothing was dialed
    // Still reached when no exception was thrown, since ADD_FAILURE does not stop the test, so
    // later tests get their network back.
    ASSERT_EQ(shell("nmcli --wait 30 connection up base >/dev/null 2>&1; echo $?"), "0\n");
}

// The entry record's options as the profile carries them, and who may see the profile.
TEST_F(NmDialTest, EntryOptionsBecomeTheProfile) {
    struct Case {
        const char* name;
        std::uint32_t options;
        bool softwareCompression;  // bsdcomp and deflate allowed
        bool headerCompression;    // Van Jacobson allowed
    } cases[] = {
        {"the entry's own options", RasEntryOption::SwCompression, true, false},
        {"header compression only", RasEntryOption::IpHeaderCompression, false, true},
        {"both", RasEntryOption::SwCompression | RasEntryOption::IpHeaderCompression, true, true},
        {"neither", 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RasEntryRecord entry;
        entry.localPhoneNumber = kServer;
        // RequirePap is always added, so only the compression bits differ between the cases.
        entry.options = c.options | RasEntryOption::RequirePap;
        // Writes the "corvane" profile directly, without any dial.
        ASSERT_EQ(service->setEntryProperties("corvane", entry), 0u);
        std::string data;
        // Waits up to 5 s for the written vpn.data, which is seen once it holds the gateway key.
        for (int i = 0; i < 50; ++i) {  // libnm's copy follows the write
            data = shell("nmcli -g vpn.data connection show corvane");
            if (data.find("gateway") != std::string::npos) break;
            std::this_thread::sleep_for(100ms);
        }
        // Software compression counts as allowed exactly when neither nobsdcomp nor nodeflate is
        // set to yes.
        EXPECT_EQ(data.find("nobsdcomp = yes") == std::string::npos, c.softwareCompression) << data;
        EXPECT_EQ(data.find("nodeflate = yes") == std::string::npos, c.softwareCompression) << data;
        EXPECT_EQ(data.find("no-vj-comp = yes") == std::string::npos, c.headerCompression) << data;
        // Only the user running the program (nmcli -g escapes the colon).
        EXPECT_EQ(shell("nmcli -g connection.permissions connection show corvane"),
                  std::string("user\\:") + getpwuid(getuid())->pw_name + "\n");
    }
    // The profile was never dialed, so nothing else removes it.
    ASSERT_EQ(service->deleteEntry("corvane"), 0u);
}

// The agent hands the password out for its own profile only, recognised by UUID: another
// profile of the same name gets nothing.
TEST_F(NmDialTest, SecretAgentAnswersOnlyForItsOwnProfile) {
    GError* error = nullptr;
    // A secret agent created for the test and handed the password for one UUID.
    NMSecretAgentOld* agent = nm::secretAgentNew(&error);
    ASSERT_NE(agent, nullptr) << (error ? error->message : "");
    const std::string own = "2f1c6d3e-5a1b-4c2d-9e8f-0a1b2c3d4e5f";
    nm::secretAgentSetPassword(agent, own, "secret");
    struct Case {
        const char* name;
        std::string uuid;
        const char* setting;
        bool answered;
    } cases[] = {
        {"own profile", own, NM_SETTING_VPN_SETTING_NAME, true},
        {"same name, other profile", "9a8b7c6d-5e4f-4a3b-8c2d-1e0f9a8b7c6d", NM_SETTING_VPN_SETTING_NAME, false},
        {"own profile, other setting", own, NM_SETTING_WIRELESS_SECURITY_SETTING_NAME, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NMConnection* connection = nm_simple_connection_new();
        NMSetting* s_con = nm_setting_connection_new();
        // A bare connection holding only its connection setting, with the same name "corvane" in
        // every case; only the UUID and the requested setting change.
        g_object_set(s_con, NM_SETTING_CONNECTION_ID, "corvane", NM_SETTING_CONNECTION_UUID, c.uuid.c_str(),
                     NM_SETTING_CONNECTION_TYPE, NM_SETTING_VPN_SETTING_NAME, nullptr);
        nm_connection_add_setting(connection, s_con);
        struct Answer {
            bool called = false;
            std::string password;
            bool failed = false;
        } answer;
        // Calls the agent's get_secrets directly, not over D-Bus. The checks right after expect
        // the callback to have already run by the time the call returns.
        NM_SECRET_AGENT_OLD_GET_CLASS(agent)->get_secrets(
            agent, connection, "/org/freedesktop/NetworkManager/Settings/1", c.setting, nullptr,
            NM_SECRET_AGENT_GET_SECRETS_FLAG_NONE,
            [](NMSecretAgentOld*, NMConnection*, GVariant* secrets, GError* failure, gpointer data) {
                auto* out = static_cast<Answer*>(data);
                out->called = true;
                out->failed = failure != nullptr;
                // Walks from the vpn setting to its secrets dictionary. The "&s" string is
                // borrowed from the variant, so it is copied into the Answer before the variants
                // are unreferenced.
                GVariant* vpn = secrets ? g_variant_lookup_value(secrets, NM_SETTING_VPN_SETTING_NAME, nullptr) : nullptr;
                GVariant* all = vpn ? g_variant_lookup_value(vpn, NM_SETTING_VPN_SECRETS, nullptr) : nullptr;
                const char* password = nullptr;
                if (all && g_variant_lookup(all, "password", "&s", &password)) out->password = password;
                if (all) g_variant_unref(all);
                if (vpn) g_variant_unref(vpn);
            },
            &answer);
        g_object_unref(connection);
        EXPECT_TRUE(answer.called);
        // Every case gets a reply; a refusal is a reply that carries an error and no password.
        EXPECT_EQ(answer.failed, !c.answered);
        EXPECT_EQ(answer.password, c.answered ? "secret" : "");
    }
    // The agent is destroyed before the last reference is dropped.
    nm_secret_agent_old_destroy(agent);
    g_object_unref(agent);
}

}  // namespace
}  // namespace corvane
