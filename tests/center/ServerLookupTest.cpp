// Server names resolved by the real resolver from a private hosts file: the first address of
// the answer is the first one dialed, so the answer's order must survive.
#include <gtest/gtest.h>

#include "center/ServerEntry.h"
#include "routing/NetNamespace.h"

namespace corvane {
namespace {

class PrivateHosts : public ::testing::Environment {
public:
    void SetUp() override {
        // getaddrinfo would put the link-local address last.
        testing::usePrivateHosts("10.98.0.1 vpn1.test\n169.254.9.9 vpn1.test\n10.97.0.1 vpn1.test\n"
                                 "10.96.0.1 single.test\n");
    }
};
const auto* const privateHosts = ::testing::AddGlobalTestEnvironment(new PrivateHosts);

TEST(ServerLookup, AddressesComeInTheResolversOrder) {
    struct Case {
        const char* name;
        std::vector<uint32_t> addresses;
        bool single;
        bool failed;
    } cases[] = {
        {"vpn1.test", {testing::ipv4("10.98.0.1"), testing::ipv4("169.254.9.9"), testing::ipv4("10.97.0.1")}, false, false},
        {"single.test", {testing::ipv4("10.96.0.1")}, true, false},
        {"192.0.2.17", {testing::ipv4("192.0.2.17")}, true, false},
        {"nowhere.invalid", {}, false, true},
    };
    for (const Case& c : cases) {
        ServerEntry entry(c.name);
        EXPECT_EQ(entry.addresses(), c.addresses) << c.name;
        EXPECT_EQ(entry.isSingle(), c.single) << c.name;
        EXPECT_EQ(entry.errorText().empty(), !c.failed) << c.name;
    }
}

}  // namespace
}  // namespace corvane
