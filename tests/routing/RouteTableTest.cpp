// Route application against the real kernel routing table, inside a private network
// namespace per test with TUN devices standing for the tunnel and for another link.
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <memory>

#include "base/MessageFormat.h"
#include "base/Strings.h"
#include "routing/ApplyRoutes.h"
#include "routing/NetNamespace.h"
#include "routing/NetlinkRouteTable.h"
#include "routing/RouteItem.h"
#include "support/ScriptedPrompt.h"

namespace corvane {
namespace {

using testing::ipRoutes;
using testing::ipv4;
using testing::run;

// three.test has three addresses, so one item of it makes three host routes.
class PrivateHosts : public ::testing::Environment {
public:
    void SetUp() override {
        testing::usePrivateHosts("10.50.0.1 three.test\n10.50.0.2 three.test\n10.50.0.3 three.test\n");
    }
};
const auto* const privateHosts = ::testing::AddGlobalTestEnvironment(new PrivateHosts);

// The real table, counting writes and letting a test act right after the snapshot.
class ObservedTable : public RouteTable {
public:
    // Only a reference is held. The fixture declares real_ before table_, so table_ is destroyed
    // first and never outlives the table it forwards to.
    explicit ObservedTable(RouteTable& real) : real_(real) {}
    // The hook runs after the kernel has been read but before the rows are returned. A route it
    // adds is therefore in the kernel but missing from the snapshot the caller works from.
    std::vector<RouteRow> forwardTable() override {
        ++reads;
        auto rows = real_.forwardTable();
        if (afterSnapshot) afterSnapshot();
        return rows;
    }
    // Address reads count as reads too, so a zero sum of all three counters means the table was
    // not touched at all.
    std::vector<AddressRow> addressTable() override { ++reads; return real_.addressTable(); }
    // Creates and changes are counted before forwarding, so failed writes are counted too.
    int create(const RouteRow& row) override { ++creates; return real_.create(row); }
    int change(const RouteRow& existing, const RouteRow& row) override {
        ++changes;
        return real_.change(existing, row);
    }
    // The metric query is passed through without being counted.
    std::optional<MetricAnswer> queryInterfaceMetric(uint32_t i) override { return real_.queryInterfaceMetric(i); }

    std::function<void()> afterSnapshot;
    int reads = 0, creates = 0, changes = 0;

private:
    RouteTable& real_;
};

class RouteTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing::enterPrivateNetwork();
        tunnel_ = std::make_unique<testing::TunDevice>("corvtun0", "10.200.0.2", "10.200.0.1");
        other_ = std::make_unique<testing::TunDevice>("corvoth0", "10.201.0.2", "10.201.0.1");
        real_ = std::make_unique<NetlinkRouteTable>();
        table_ = std::make_unique<ObservedTable>(*real_);
    }

    // The tunnel is named by its local address, not by an interface index.
    void apply(const std::vector<const RouteItem*>& items) {
        applyRoutesThroughTunnel(*table_, prompt_, ipv4("10.200.0.2"), items);
    }
    // Matches a whole line of ip's output, with trailing spaces already stripped by ipRoutes.
    static bool hasRoute(const std::string& line) {
        auto routes = ipRoutes();
        return std::find(routes.begin(), routes.end(), line) != routes.end();
    }
    // This is the line ip prints for a route this code made through the tunnel. A prefix without
    // "/len" is a /32 host route.
    static std::string tunnelRoute(const std::string& prefix) {
        return prefix + " dev corvtun0 proto static scope link metric 1";
    }

    std::unique_ptr<testing::TunDevice> tunnel_, other_;
    std::unique_ptr<NetlinkRouteTable> real_;
    std::unique_ptr<ObservedTable> table_;
    testing::ScriptedPrompt prompt_;
};

TEST_F(RouteTableTest, HostAndNetworkItemsGetRoutesThroughTheTunnel) {
    RouteItem host("three.test", nullptr, nullptr);
    RouteItem network("10.90.1.7", "255.255.255.0", nullptr);
    ASSERT_EQ(host.addressCount(), 3u);
    apply({&host, &network});

    EXPECT_TRUE(prompt_.asked().empty());
    for (const char* a : {"10.50.0.1", "10.50.0.2", "10.50.0.3"}) EXPECT_TRUE(hasRoute(tunnelRoute(a))) << a;
    // No interface metric on Linux: new routes get metric 1.
    EXPECT_TRUE(hasRoute(tunnelRoute("10.90.1.0/24")));
}

// On the second run every route is already in the snapshot, so there are no writes and the table
// stays the same.
TEST_F(RouteTableTest, RoutesAlreadyInPlaceAreLeftAlone) {
    RouteItem host("three.test", nullptr, nullptr);
    RouteItem network("10.90.1.7", "255.255.255.0", nullptr);
    apply({&host, &network});
    auto before = ipRoutes();
    table_->creates = table_->changes = 0;

    apply({&host, &network});
    EXPECT_EQ(table_->creates + table_->changes, 0);
    EXPECT_EQ(ipRoutes(), before);
    EXPECT_TRUE(prompt_.asked().empty());
}

// Both existing routes share a destination with an item but differ in mask or interface, so each
// is changed rather than added. That makes two changes, and the old /16 and the corvoth0 route are
// gone.
TEST_F(RouteTableTest, RouteToSameDestinationWithOtherMaskIsRewritten) {
    run("ip route add 10.60.0.0/16 dev corvoth0");
    run("ip route add 10.61.0.9/32 dev corvoth0 metric 7");
    RouteItem network("10.60.0.5", "255.255.255.0", nullptr);
    RouteItem host("10.61.0.9", nullptr, nullptr);
    apply({&network, &host});

    EXPECT_TRUE(prompt_.asked().empty());
    EXPECT_TRUE(hasRoute(tunnelRoute("10.60.0.0/24")));
    // A rewritten host route keeps its metric.
    EXPECT_TRUE(hasRoute("10.61.0.9 dev corvtun0 proto static scope link metric 7"));
    for (const std::string& line : ipRoutes()) {
        EXPECT_EQ(line.find("10.60.0.0/16"), std::string::npos) << line;
        EXPECT_EQ(line.find("corvoth0 scope link metric 7"), std::string::npos) << line;
    }
    EXPECT_EQ(table_->changes, 2);
}

// The new route went in; only the old one could not be removed (the kernel refuses a
// prefix with host bits set): the change reports the new route in place.
TEST_F(RouteTableTest, ChangeWhoseOldRouteStaysReportsTheNewRoute) {
    run("ip route add 10.62.0.0/24 dev corvoth0");
    RouteRow existing;
    for (const RouteRow& row : real_->forwardTable())
        if (row.dest == ipv4("10.62.0.0")) existing = row;
    ASSERT_EQ(existing.dest, ipv4("10.62.0.0"));
    RouteRow row = existing;
    row.ifIndex = tunnel_->index();
    row.nextHop = ipv4("10.200.0.2");
    row.metric1 = 1;
    existing.dest = ipv4("10.62.0.5");

    EXPECT_EQ(real_->change(existing, row), 0);
    EXPECT_TRUE(hasRoute(tunnelRoute("10.62.0.0/24")));
    EXPECT_TRUE(hasRoute("10.62.0.0/24 dev corvoth0 scope link"));  // what was left behind
}

// The route for the second address appears after the snapshot, so its create returns EEXIST. One
// OK prompt is shown, and the third address is skipped. The next item is still applied.
TEST_F(RouteTableTest, RefusedCreationIsShownAndSkipsTheItemsRemainingAddresses) {
    RouteItem host("three.test", nullptr, nullptr);
    RouteItem next("10.70.0.9", nullptr, nullptr);
    ASSERT_EQ(host.addressCount(), 3u);
    const std::string second = host.addressTextAt(1);
    // The same route appears behind the snapshot's back, so the creation is refused.
    table_->afterSnapshot = [&] { run("ip route add " + second + " dev corvtun0 metric 1"); };
    apply({&host, &next});

    auto asked = prompt_.asked();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].text, formatString(11282, {routeErrorText(EEXIST), second, "255.255.255.255"}));
    EXPECT_EQ(asked[0].caption, loadString(2001));
    EXPECT_EQ(asked[0].buttons, PromptButtons::Ok);
    EXPECT_TRUE(hasRoute(tunnelRoute(host.addressTextAt(0))));
    EXPECT_FALSE(hasRoute(tunnelRoute(host.addressTextAt(2))));
    EXPECT_TRUE(hasRoute(tunnelRoute("10.70.0.9")));
}

// The second item does not see the route the first just made, so it calls create too and gets
// EEXIST. Only one route line results.
TEST_F(RouteTableTest, SecondItemWithSameDestinationAsksForCreationAgain) {
    RouteItem first("10.80.0.7", nullptr, nullptr);
    RouteItem second("10.80.0.7", nullptr, nullptr);
    apply({&first, &second});

    EXPECT_EQ(table_->creates, 2);
    auto asked = prompt_.asked();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].text, formatString(11282, {routeErrorText(EEXIST), "10.80.0.7", "255.255.255.255"}));
    auto routes = ipRoutes();
    EXPECT_EQ(std::count_if(routes.begin(), routes.end(), [](const std::string& l) { return l.find("10.80.0.7") == 0; }), 1);
}

TEST_F(RouteTableTest, TunnelAddressWithoutInterfaceLetsTheKernelRefuse) {
    RouteItem network("10.90.2.1", "255.255.255.0", nullptr);
    applyRoutesThroughTunnel(*table_, prompt_, ipv4("10.222.0.2"), {&network});

    auto asked = prompt_.asked();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].text, formatString(11282, {routeErrorText(ENODEV), "10.90.2.1", "255.255.255.0"}));
    EXPECT_FALSE(hasRoute(tunnelRoute("10.90.2.0/24")));
}

TEST_F(RouteTableTest, NoConnectionChangesNothing) {
    RouteItem network("10.90.3.1", "255.255.255.0", nullptr);
    auto before = ipRoutes();
    // The address callback throws. The test goes on, so applyRoutesIfConnected handles the
    // exception without touching the table or prompting.
    applyRoutesIfConnected(*table_, prompt_, []() -> uint32_t { throw std::runtime_error("no connection"); }, {&network});

    EXPECT_EQ(table_->reads + table_->creates + table_->changes, 0);
    EXPECT_EQ(ipRoutes(), before);
    EXPECT_TRUE(prompt_.asked().empty());
}

// Create returns -1 with no error number. applyRoute still returns true without a prompt, and it
// tries every address: three for the host plus one for the network is 4.
TEST_F(RouteTableTest, FailureWithoutSystemTextIsPassedOver) {
    // A table whose every write fails without an error number.
    class Mute : public ObservedTable {
    public:
        using ObservedTable::ObservedTable;
        int create(const RouteRow&) override { ++creates; return -1; }
    } mute(*real_);
    RouteItem host("three.test", nullptr, nullptr);
    RouteItem network("10.90.4.1", "255.255.255.0", nullptr);
    EXPECT_TRUE(host.applyRoute(mute, prompt_, real_->forwardTable(), tunnel_->index(), ipv4("10.200.0.2")));
    EXPECT_TRUE(network.applyRoute(mute, prompt_, real_->forwardTable(), tunnel_->index(), ipv4("10.200.0.2")));
    EXPECT_EQ(mute.creates, 4);  // every address of the host was still tried
    EXPECT_TRUE(prompt_.asked().empty());
}

TEST_F(RouteTableTest, SnapshotReadsRoutesAndAddressesBack) {
    RouteItem network("10.90.5.1", "255.255.255.0", nullptr);
    apply({&network});
    run("ip route add 10.95.0.0/16 via 10.201.0.1 dev corvoth0 metric 20");

    // dest is stored in network byte order, so the sort check compares ntohl values.
    auto rows = real_->forwardTable();
    auto find = [&](const char* dest) {
        return std::find_if(rows.begin(), rows.end(), [&](const RouteRow& r) { return r.dest == ipv4(dest); });
    };
    auto tunnelRow = find("10.90.5.0");
    ASSERT_NE(tunnelRow, rows.end());
    EXPECT_EQ(tunnelRow->mask, ipv4("255.255.255.0"));
    EXPECT_EQ(tunnelRow->ifIndex, tunnel_->index());
    // An on-link route reads back with the interface's own address as next hop and the direct
    // type. A route via a gateway reads back with the gateway and the indirect type.
    EXPECT_EQ(tunnelRow->nextHop, ipv4("10.200.0.2"));  // on-link: the interface's own address
    EXPECT_EQ(tunnelRow->type, kRouteTypeDirect);
    EXPECT_EQ(tunnelRow->proto, kRouteProtoNetMgmt);
    EXPECT_EQ(tunnelRow->metric1, 1u);
    auto gatewayRow = find("10.95.0.0");
    ASSERT_NE(gatewayRow, rows.end());
    EXPECT_EQ(gatewayRow->nextHop, ipv4("10.201.0.1"));
    EXPECT_EQ(gatewayRow->type, kRouteTypeIndirect);
    EXPECT_EQ(gatewayRow->metric1, 20u);
    EXPECT_TRUE(std::is_sorted(rows.begin(), rows.end(), [](const RouteRow& a, const RouteRow& b) {
        return ntohl(a.dest) < ntohl(b.dest);
    }));

    auto addresses = real_->addressTable();
    EXPECT_EQ(interfaceOfAddress(addresses, ipv4("10.200.0.2")), tunnel_->index());
    // interfaceOfAddress gives 0 for an address that no interface has.
    EXPECT_EQ(interfaceOfAddress(addresses, ipv4("10.9.9.9")), 0u);
}

// With no default route the answer is 0. With the two defaults added here, it is the corvtun0
// address, the route with the lower metric, 50.
TEST_F(RouteTableTest, DefaultRouteAddressIsThatOfTheDefaultRoutesInterface) {
    EXPECT_EQ(defaultRouteAddress(*real_), 0u);
    run("ip route add default via 10.201.0.1 dev corvoth0 metric 100");
    run("ip route add default dev corvtun0 metric 50");
    EXPECT_EQ(defaultRouteAddress(*real_), ipv4("10.200.0.2"));
}

TEST_F(RouteTableTest, NonContiguousMaskIsRefusedWithItsText) {
    RouteItem network("10.91.0.5", "255.0.255.0", nullptr);
    ASSERT_EQ(network.destAddr(), "10.0.0.0");
    apply({&network});
    auto asked = prompt_.asked();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].text, formatString(11282, {routeErrorText(EINVAL), "10.91.0.5", "255.0.255.0"}));
}

// Switches CAP_NET_ADMIN in the calling thread's effective set off or back on, as for a
// program started without the capability.
void setNetAdminEffective(bool on) {
    // Process id 0 means the calling thread. Version 3 uses two data words, and CAP_NET_ADMIN sits
    // in word CAP_NET_ADMIN/32 at bit CAP_NET_ADMIN%32.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    // ASSERT in a void helper returns only from the helper; the calling test goes on.
    ASSERT_EQ(syscall(SYS_capget, &header, data), 0);
    const uint32_t bit = 1u << (CAP_NET_ADMIN % 32);
    auto& effective = data[CAP_NET_ADMIN / 32].effective;
    // Only the effective set changes. The permitted set is left as it is, so the capability can be
    // switched back on.
    effective = on ? (effective | bit) : (effective & ~bit);
    ASSERT_EQ(syscall(SYS_capset, &header, data), 0);
}

TEST_F(RouteTableTest, ARefusalForWantOfTheCapabilitySaysWhatToDo) {
    RouteItem network("10.90.1.7", "255.255.255.0", nullptr);
    // The capability is restored right after apply, before the checks, so a failing ASSERT cannot
    // leave it off for the rest of the test.
    setNetAdminEffective(false);
    apply({&network});
    setNetAdminEffective(true);

    auto asked = prompt_.asked();
    ASSERT_EQ(asked.size(), 1u);
    // A refusal for want of the capability gets the usual text, a blank line, and then the hint.
    // EACCES gets the same hint as EPERM, and EEXIST gets none.
    EXPECT_EQ(asked[0].text, formatString(11282, {routeErrorText(EPERM), "10.90.1.7", "255.255.255.0"}) + "\n\n" +
                                 routeCapabilityHint(EPERM));
    EXPECT_NE(asked[0].text.find("cap_net_admin"), std::string::npos);
    EXPECT_FALSE(hasRoute(tunnelRoute("10.90.1.0/24")));
    // Other refusals keep their own text alone.
    EXPECT_EQ(routeCapabilityHint(EEXIST), "");
    EXPECT_EQ(routeCapabilityHint(EACCES), routeCapabilityHint(EPERM));
}

}  // namespace
}  // namespace corvane
