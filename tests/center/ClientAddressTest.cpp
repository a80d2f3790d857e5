// The error report's client address read from the real kernel routing table, inside a
// private network namespace of this test process.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <sched.h>

#include <cstdlib>

#include "center/ErrorReporter.h"

namespace corvane {
namespace {

class ClientAddressTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { isolated_ = unshare(CLONE_NEWNET) == 0; }
    void SetUp() override {
        if (!isolated_) GTEST_SKIP() << "needs CAP_SYS_ADMIN for a private network namespace";
    }
    static int ip(const std::string& arguments) { return std::system(("ip " + arguments + " >/dev/null 2>&1").c_str()); }

    static inline bool isolated_ = false;
};

TEST_F(ClientAddressTest, FollowsTheDefaultRoute) {
    ReportEnvironment environment = SystemReportEnvironment();
    ASSERT_TRUE(environment.clientAddress);
    ASSERT_TRUE(environment.osVersion);
    EXPECT_NE(environment.osVersion().find(", "), std::string::npos);
    // A fresh namespace has no default route.
    EXPECT_EQ(environment.clientAddress(), 0u);

    ASSERT_EQ(ip("tuntap add dev ctun0 mode tun"), 0);
    ASSERT_EQ(ip("addr add 10.77.0.5/24 dev ctun0"), 0);
    ASSERT_EQ(ip("link set ctun0 up"), 0);
    EXPECT_EQ(environment.clientAddress(), 0u);  // an address, still no default route
    ASSERT_EQ(ip("route add default dev ctun0"), 0);
    EXPECT_EQ(environment.clientAddress(), inet_addr("10.77.0.5"));
}

}  // namespace
}  // namespace corvane
