// The network check's decision table and the mapping of Linux link states onto it.
#include "app/NetworkCheck.h"

#include <gtest/gtest.h>
#include <net/if_arp.h>

#include <string>

#include "app/LinuxNetworkInterfaces.h"

namespace corvane {
namespace {

// Statistics of a computer with more than the loopback.
constexpr IpStatistics kSomeNetwork{3, 2};

// One row of the decision table: a single interface row, and whether NetworkCheckPasses accepts a
// table holding only that row. name becomes the gtest case name.
struct RowCase {
    const char* name;
    InterfaceRow row;
    bool counts;
};

class NetworkCheckRow : public ::testing::TestWithParam<RowCase> {};

TEST_P(NetworkCheckRow, CountsByTypeAndStatus) {
    // kSomeNetwork keeps the statistics from deciding the result, so only the row does.
    NetworkTable table{kSomeNetwork, std::vector<InterfaceRow>{GetParam().row}};
    EXPECT_EQ(NetworkCheckPasses(table), GetParam().counts);
}

// As tabled, the type decides which state counts. Other types count as connected or operational.
// Ethernet, token ring and FDDI count only as operational with the admin state up. PPP and SLIP
// count only as connected. Loopback, tunnel and 802.11 rows do not count even when operational.
INSTANTIATE_TEST_SUITE_P(
    Table, NetworkCheckRow,
    ::testing::Values(
        RowCase{"OtherConnected", {kIfTypeOther, kIfAdminUp, kIfOperConnected}, true},
        RowCase{"OtherOperational", {kIfTypeOther, kIfAdminUp, kIfOperOperational}, true},
        RowCase{"OtherConnecting", {kIfTypeOther, kIfAdminUp, kIfOperConnecting}, false},
        RowCase{"EthernetOperational", {kIfTypeEthernet, kIfAdminUp, kIfOperOperational}, true},
        RowCase{"EthernetConnectedOnly", {kIfTypeEthernet, kIfAdminUp, kIfOperConnected}, false},
        RowCase{"EthernetAdminDown", {kIfTypeEthernet, kIfAdminDown, kIfOperOperational}, false},
        RowCase{"TokenRingOperational", {kIfTypeTokenRing, kIfAdminUp, kIfOperOperational}, true},
        RowCase{"FddiOperational", {kIfTypeFddi, kIfAdminUp, kIfOperOperational}, true},
        RowCase{"PppConnected", {kIfTypePpp, kIfAdminUp, kIfOperConnected}, true},
        RowCase{"PppOperational", {kIfTypePpp, kIfAdminUp, kIfOperOperational}, false},
        RowCase{"SlipConnected", {kIfTypeSlip, kIfAdminUp, kIfOperConnected}, true},
        RowCase{"LoopbackOperational", {kIfTypeLoopback, kIfAdminUp, kIfOperOperational}, false},
        RowCase{"TunnelOperational", {kIfTypeTunnel, kIfAdminUp, kIfOperOperational}, false},
        RowCase{"WirelessOperational", {kIfTypeIeee80211, kIfAdminUp, kIfOperOperational}, false}),
    [](const auto& test) { return std::string(test.param.name); });

// Both parts of the table are required: missing statistics, missing rows or an empty row list all
// fail. Statistics {1, 1} fail, while raising either number to 2 passes.
TEST(NetworkCheck, FailsWithoutStatisticsTableOrBeyondLoopback) {
    const std::vector<InterfaceRow> working{{kIfTypeEthernet, kIfAdminUp, kIfOperOperational}};
    EXPECT_TRUE(NetworkCheckPasses({kSomeNetwork, working}));
    EXPECT_FALSE(NetworkCheckPasses({std::nullopt, working}));
    EXPECT_FALSE(NetworkCheckPasses({kSomeNetwork, std::nullopt}));
    EXPECT_FALSE(NetworkCheckPasses({IpStatistics{1, 1}, working}));  // only the loopback
    EXPECT_TRUE(NetworkCheckPasses({IpStatistics{2, 1}, working}));
    EXPECT_TRUE(NetworkCheckPasses({IpStatistics{1, 2}, working}));
    EXPECT_FALSE(NetworkCheckPasses({kSomeNetwork, std::vector<InterfaceRow>{}}));
}

// Any one counting row is enough. The loopback and the disconnected Ethernet row do not count, so
// once pop_back removes the PPP row the same table fails.
TEST(NetworkCheck, OneWorkingInterfaceAmongOthersIsEnough) {
    std::vector<InterfaceRow> rows{{kIfTypeLoopback, kIfAdminUp, kIfOperOperational},
                                   {kIfTypeEthernet, kIfAdminUp, kIfOperDisconnected},
                                   {kIfTypePpp, kIfAdminUp, kIfOperConnected}};
    EXPECT_TRUE(NetworkCheckPasses({kSomeNetwork, rows}));
    rows.pop_back();
    EXPECT_FALSE(NetworkCheckPasses({kSomeNetwork, rows}));
}

// Each ARPHRD link type maps to one interface type; ARPHRD_SIT gives the tunnel type and
// ARPHRD_NONE the other type.
TEST(LinuxLinkMapping, LinkTypes) {
    const std::pair<unsigned, unsigned> cases[] = {
        {ARPHRD_ETHER, kIfTypeEthernet},  {ARPHRD_IEEE802_TR, kIfTypeTokenRing}, {ARPHRD_FDDI, kIfTypeFddi},
        {ARPHRD_PPP, kIfTypePpp},         {ARPHRD_SLIP, kIfTypeSlip},            {ARPHRD_LOOPBACK, kIfTypeLoopback},
        {ARPHRD_SIT, kIfTypeTunnel},      {ARPHRD_NONE, kIfTypeOther},           {ARPHRD_IEEE80211_RADIOTAP, kIfTypeIeee80211},
    };
    for (auto [linkType, expected] : cases) EXPECT_EQ(InterfaceTypeFromLinkType(linkType), expected) << linkType;
}

// The operstate text and the running flag together give the status. PPP gets connected rather than
// operational, which is the state the decision table counts for PPP. "unknown" falls back on the
// running flag, and "dormant" gives connecting, which does not count.
TEST(LinuxLinkMapping, OperationalStates) {
    struct Case {
        const char* state;
        bool running;
        unsigned type;
        unsigned expected;
    };
    const Case cases[] = {
        {"up", true, kIfTypeEthernet, kIfOperOperational},
        {"up", true, kIfTypePpp, kIfOperConnected},
        {"unknown", true, kIfTypePpp, kIfOperConnected},  // ppp links do not track operstate
        {"unknown", true, kIfTypeOther, kIfOperOperational},
        {"unknown", false, kIfTypeOther, kIfOperDisconnected},
        {"dormant", true, kIfTypeEthernet, kIfOperConnecting},
        {"down", false, kIfTypeEthernet, kIfOperDisconnected},
        {"lowerlayerdown", false, kIfTypeEthernet, kIfOperDisconnected},
        {"notpresent", false, kIfTypeEthernet, kIfOperNonOperational},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OperStatusFrom(c.state, c.running, c.type), c.expected) << c.state << " " << c.type;
}

}  // namespace
}  // namespace corvane
