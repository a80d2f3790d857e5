// One dial through NetworkManager's real L2TP plugin. This kernel has no PPP, so the dial
// cannot succeed; it must end in a failure code, in time, and leave nothing behind.
#include <gtest/gtest.h>

#include "NmFixture.h"
#include "dialer/DeviceCheck.h"
#include "dialer/RasConnector.h"
#include "dialer/nm/NmRemoteAccess.h"
#include "support/QueueTarget.h"

namespace corvane {
namespace {

using namespace std::chrono_literals;
using testing::NmFixture;

::testing::Environment* const environment = ::testing::AddGlobalTestEnvironment(new NmFixture("real"));

TEST(NmRealPluginTest, DialEndsInTheTimeOutFailure) {
    if (!NmFixture::skipReason().empty()) GTEST_SKIP() << NmFixture::skipReason();
    ASSERT_TRUE(NmFixture::ready()) << "no NetworkManager";
    NmRemoteAccess service;
    ASSERT_TRUE(hasL2tpVpnDevice(service));
    RasConnector connector(service);
    testing::QueueTarget target;
    ASSERT_TRUE(connector.connect(&target, "user1", "secret", "198.51.100.1", true));
    std::optional<testing::PostedMessage> failure;
    while (auto m = target.nextOf(RasConnectorMessage, 90s)) {
        ASSERT_NE(m->wParam, static_cast<uintptr_t>(RasState::Connected));
        if (m->lParam != 0) {
            failure = m;
            break;
        }
    }
    ASSERT_TRUE(failure) << "the dial neither failed nor connected";
    EXPECT_EQ(failure->lParam, 678);  // NetworkManager's connect time-out
    connector.disconnect();
    auto m = target.nextOf(RasConnectorMessage, 60s);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->wParam, static_cast<uintptr_t>(STATE_HUNG_UP));
    EXPECT_EQ(testing::shell("nmcli -t -f NAME connection show | grep -x corvane"), "");
}

}  // namespace
}  // namespace corvane
