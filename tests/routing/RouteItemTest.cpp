// Route item address arithmetic, with host lookups answered by the real resolver from a
// private hosts file.
#include <netdb.h>

#include <gtest/gtest.h>

#include <stdexcept>

#include "base/MessageFormat.h"
#include "base/Strings.h"
#include "routing/HostLookup.h"
#include "routing/NetNamespace.h"
#include "routing/RouteItem.h"

namespace corvane {
namespace {

using testing::ipv4;

// Registered as a global environment, so SetUp runs once before any test and every lookup in this
// file answers only from the names listed below.
class PrivateHosts : public ::testing::Environment {
public:
    void SetUp() override {
        testing::usePrivateHosts(
            "10.0.0.1 multi.test\n10.0.1.1 multi.test\n"
            "10.0.0.0 netfirst.test\n10.0.0.7 netfirst.test\n"
            "10.1.1.1 host.example.lan\n"
            // An order getaddrinfo would change: it puts the link-local address first.
            "10.98.0.1 order.test\n169.254.9.9 order.test\n10.97.0.1 order.test\n10.98.0.1 order.test\n");
    }
};
// Google Test takes ownership of the environment; the pointer is kept only so the registration
// runs during static initialization.
const auto* const privateHosts = ::testing::AddGlobalTestEnvironment(new PrivateHosts);

// Maps the 0 sentinel of MaskCase to an empty string, so "no error" or "no notice" compares equal
// to an empty lastError() or notice(); any other id goes through loadString.
std::string text(unsigned id) { return id ? loadString(id) : std::string(); }

// One table row: a host given to setHostName, then, only if it was accepted, a mask given to
// setNetmask, with what each step should leave behind.
struct MaskCase {
    const char* host;
    const char* mask;
    bool hostAccepted;
    unsigned lastError;   // 0: none
    bool maskAccepted;
    // After a refused mask the destination is what it was before: the host name as typed for
    // multi.test, or the address for 10.0.0.0.
    const char* destAddr;
    unsigned notice;      // 0: none
    // When set, the expected notice is the notice id formatted with this address as its one
    // argument; when null, it is the plain text of the id.
    const char* noticeNetwork;
};

class RouteItemMasks : public ::testing::TestWithParam<MaskCase> {};

TEST_P(RouteItemMasks, HostThenMaskGivesDestinationOrReason) {
    const MaskCase& c = GetParam();
    RouteItem item;
    EXPECT_EQ(item.setHostName(c.host), c.hostAccepted);
    EXPECT_EQ(item.lastError(), text(c.lastError));
    // A rejected host ends the case, so the mask, destination and notice fields of such rows are
    // never checked.
    if (!c.hostAccepted) return;

    EXPECT_EQ(item.setNetmask(c.mask), c.maskAccepted);
    EXPECT_EQ(item.destAddr(), c.destAddr);
    std::string notice = c.notice ? (c.noticeNetwork ? formatString(c.notice, {c.noticeNetwork}) : text(c.notice)) : "";
    EXPECT_EQ(item.notice(), notice);
    if (c.maskAccepted) {
        EXPECT_EQ(item.isNetwork(), std::string(c.mask).rfind("255.255.255.255", 0) != 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RouteItemMasks,
    ::testing::Values(
        MaskCase{"10.0.0.5", "255.255.255.0/24 - C Class", true, 0, true, "10.0.0.0", 0, nullptr},
        MaskCase{"10.0.0.5", "255.255.255.255/32 - Single Host", true, 0, true, "10.0.0.5", 0, nullptr},
        MaskCase{"10.0.0.5", "255.255.255.252", true, 0, true, "10.0.0.4", 0, nullptr},
        MaskCase{"10.0.0.0", "255.255.255.0", true, 0, false, "10.0.0.0", 11204, "10.0.0.0"},
        MaskCase{"10.0.0.0", "255.255.255.255", true, 0, true, "10.0.0.0", 0, nullptr},
        MaskCase{"127.0.0.2", "255.255.255.255", true, 0, true, "127.0.0.2", 0, nullptr},
        MaskCase{"127.0.0.1", "", false, 11207, false, "", 0, nullptr},
        MaskCase{"0.0.0.0", "", false, 11207, false, "", 0, nullptr},
        MaskCase{"224.0.0.1", "", false, 11207, false, "", 0, nullptr},
        MaskCase{"10.1.2.255", "", false, 11207, false, "", 0, nullptr},
        MaskCase{"255.255.255.255", "", false, 11206, false, "", 0, nullptr},
        MaskCase{"300.1.1.1", "", false, 11206, false, "", 0, nullptr},
        MaskCase{"", "", false, 11205, false, "", 0, nullptr},
        MaskCase{"nosuch.test", "", false, 11208, false, "", 0, nullptr},
        MaskCase{"multi.test", "255.255.255.0/24 - C Class", true, 0, false, "multi.test", 11202, nullptr},
        MaskCase{"multi.test", "255.255.0.0/16 - B Class", true, 0, true, "10.0.0.0", 0, nullptr},
        MaskCase{"netfirst.test", "255.255.255.0", true, 0, false, "netfirst.test", 11203, "10.0.0.0"},
        MaskCase{"Host.Example.LAN", "255.255.255.255", true, 0, true, "host.example.lan", 0, nullptr}));

// nameEquals compares the whole name ignoring case, so the shorter "host.example" does not match.
TEST(RouteItem, HostNameIsStoredLowerCaseAndComparedIgnoringCase) {
    RouteItem item;
    ASSERT_TRUE(item.setHostName("Host.Example.LAN"));
    EXPECT_EQ(item.hostName(), "host.example.lan");
    EXPECT_TRUE(item.nameEquals("Host.Example.LAN"));
    EXPECT_FALSE(item.nameEquals("host.example"));
    EXPECT_EQ(item.addressTextAt(0), "10.1.1.1");
}

// An index past the end of the addresses gives all ones, which addressTextAt prints as
// 255.255.255.255.
TEST(RouteItem, UnknownHostHasNoAddresses) {
    RouteItem item;
    EXPECT_FALSE(item.setHostName("nosuch.test"));
    EXPECT_EQ(item.addressCount(), 0u);
    EXPECT_EQ(item.addressAt(0), 0xFFFFFFFFu);
    EXPECT_EQ(item.addressTextAt(0), "255.255.255.255");
}

// Both lists are sorted, so only the set of addresses is checked, not the order the resolver gave.
// Index 2 is past the end and gives the all-ones value.
TEST(RouteItem, NameWithSeveralAddressesKeepsThemAll) {
    RouteItem item("multi.test", nullptr, nullptr);
    ASSERT_EQ(item.addressCount(), 2u);
    std::vector<uint32_t> got = {item.addressAt(0), item.addressAt(1)};
    std::sort(got.begin(), got.end());
    std::vector<uint32_t> want = {ipv4("10.0.0.1"), ipv4("10.0.1.1")};
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want);
    EXPECT_EQ(item.addressAt(2), 0xFFFFFFFFu);
}

// The try/catch checks the exception text, then rethrows so that EXPECT_THROW still sees the
// exception's type.
TEST(RouteItem, StoredValuesFillDefaultsAndResolve) {
    EXPECT_THROW(
        {
            try {
                RouteItem(nullptr, "255.255.255.0", "10.0.0.0");
            } catch (const std::invalid_argument& e) {
                EXPECT_STREQ(e.what(), "Parameter input must not be null.");
                throw;
            }
        },
        std::invalid_argument);

    RouteItem plain("10.0.0.5", nullptr, "");
    EXPECT_EQ(plain.netMask(), "255.255.255.255");
    EXPECT_EQ(plain.destAddr(), "10.0.0.5");
    EXPECT_TRUE(plain.lastError().empty());

    RouteItem network("10.0.0.5", "255.255.255.0", "10.0.0.0");
    EXPECT_TRUE(network.isNetwork());
    EXPECT_EQ(network.destAddr(), "10.0.0.0");

    // An empty host does not throw; it records the same error as setHostName("").
    RouteItem empty("", nullptr, nullptr);
    EXPECT_EQ(empty.lastError(), text(11205));
}

// The stored /24 cannot cover both addresses of multi.test, yet the stored mask and destination
// stay. Only a notice is set, and no error.
TEST(RouteItem, StoredMaskThatNoLongerFitsKeepsStoredDestination) {
    RouteItem item("multi.test", "255.255.255.0", "10.0.0.0");
    EXPECT_EQ(item.netMask(), "255.255.255.0");
    EXPECT_EQ(item.destAddr(), "10.0.0.0");
    EXPECT_EQ(item.notice(), text(11202));
    EXPECT_TRUE(item.lastError().empty());
}

TEST(RouteItem, NewHostKeepsFittingMaskOrFallsBackToSingleHost) {
    RouteItem item("10.0.0.5", "255.255.255.0", nullptr);
    ASSERT_TRUE(item.setHostName("10.2.3.4"));
    EXPECT_EQ(item.netMask(), "255.255.255.0");
    EXPECT_EQ(item.destAddr(), "10.2.3.0");

    ASSERT_TRUE(item.setHostName("multi.test"));
    EXPECT_EQ(item.netMask(), "255.255.255.255");
    EXPECT_EQ(item.destAddr(), "multi.test");
    EXPECT_EQ(item.notice(), text(11202));
}

// Setting a mask before any host fails and leaves the default single-host mask.
TEST(RouteItem, MaskWithoutHostIsRefused) {
    RouteItem item;
    EXPECT_FALSE(item.setNetmask("255.255.255.0"));
    EXPECT_EQ(item.lastError(), text(11201));
    EXPECT_EQ(item.netMask(), "255.255.255.255");
}

// validate(true) still fails for an item whose host was rejected. An empty item gets the same
// error as an empty host name.
TEST(RouteItem, ValidateHonoursEarlierErrorUnlessIgnored) {
    RouteItem item("127.0.0.1", nullptr, nullptr);
    EXPECT_EQ(item.lastError(), text(11207));
    EXPECT_FALSE(item.validate(false));
    EXPECT_FALSE(item.validate(true));  // still unusable when looked at again

    RouteItem good("10.0.0.5", nullptr, nullptr);
    EXPECT_TRUE(good.validate(false));
    RouteItem named("host.example.lan", nullptr, nullptr);
    EXPECT_TRUE(named.validate(false));
    RouteItem empty;
    EXPECT_FALSE(empty.validate(true));
    EXPECT_EQ(empty.lastError(), text(11205));
}

// The copy carries the host, addresses and mask but not the notice. Assignment replaces the host,
// destination and addresses but leaves the target's own notice in place.
TEST(RouteItem, CopyStartsWithoutNoticeAssignmentKeepsTargetNotice) {
    RouteItem withNotice("multi.test", "255.255.255.0", "10.0.0.0");
    ASSERT_FALSE(withNotice.notice().empty());

    RouteItem copy(withNotice);
    EXPECT_TRUE(copy.sameAs(withNotice));
    EXPECT_EQ(copy.addressCount(), 2u);
    EXPECT_TRUE(copy.notice().empty());

    RouteItem target("netfirst.test", "255.255.255.0", nullptr);
    std::string targetNotice = target.notice();
    ASSERT_FALSE(targetNotice.empty());
    target = RouteItem("10.0.0.5", nullptr, nullptr);
    EXPECT_EQ(target.hostName(), "10.0.0.5");
    EXPECT_EQ(target.destAddr(), "10.0.0.5");
    EXPECT_EQ(target.addressCount(), 1u);
    EXPECT_EQ(target.notice(), targetNotice);
}

// netMask() keeps only the text before '/'. For a choice without '/', find returns npos, and
// substr(0, npos) keeps the whole string.
TEST(RouteItem, EveryNetmaskChoiceIsReadByTheArithmetic) {
    for (std::string_view choice : NetmaskChoices) {
        RouteItem item("10.20.30.41", nullptr, nullptr);
        EXPECT_TRUE(item.setNetmask(choice)) << choice;
        EXPECT_EQ(item.netMask(), choice.substr(0, choice.find('/'))) << choice;
    }
}

TEST(HostLookup, TemporaryFailureIsRetriedABoundedNumberOfTimes) {
    int calls = 0;
    LookupResult r = lookupHost("any", [&](const std::string&, std::vector<uint32_t>&) {
        ++calls;
        return EAI_AGAIN;
    });
    EXPECT_EQ(r.status, LookupStatus::Failed);
    EXPECT_EQ(calls, kLookupTryAgainLimit);

    calls = 0;
    r = lookupHost("multi.test", [&](const std::string& name, std::vector<uint32_t>& out) {
        return ++calls == 1 ? EAI_AGAIN : ResolveIPv4(name, out);
    });
    EXPECT_EQ(r.status, LookupStatus::Found);
    EXPECT_EQ(r.addresses.size(), 2u);
}

// The resolver's answer order decides the order routes are made in: it is kept as given
// (without the repeated address), where getaddrinfo would re-sort it.
TEST(HostLookup, KeepsTheResolversOrder) {
    const std::vector<uint32_t> order = {ipv4("10.98.0.1"), ipv4("169.254.9.9"), ipv4("10.97.0.1")};
    LookupResult r = lookupHost("order.test");
    EXPECT_EQ(r.status, LookupStatus::Found);
    EXPECT_EQ(r.addresses, order);

    // RouteItem stores the addresses in the same order lookupHost returned them.
    RouteItem item("order.test", nullptr, nullptr);
    ASSERT_EQ(item.addressCount(), order.size());
    for (size_t i = 0; i < order.size(); ++i) EXPECT_EQ(item.addressAt(i), order[i]) << i;

    struct Case {
        const char* name;
        LookupStatus status;
    } cases[] = {{"nowhere.invalid", LookupStatus::NotFound}, {"10.5.6.7", LookupStatus::Found}};
    for (const Case& c : cases) EXPECT_EQ(lookupHost(c.name).status, c.status) << c.name;
}

TEST(RouteTexts, EveryTextExistsInEveryLanguage) {
    // 11203 and 11204 must carry the %1!s! placeholder filled by formatString in the mask cases.
    // Ids from 11281 up must reach %3!s!, as the route tests format 11282 with three arguments.
    for (unsigned id : {11201u, 11202u, 11203u, 11204u, 11205u, 11206u, 11207u, 11208u, 11209u, 11281u, 11282u}) {
        for (Language lang : {Language::English, Language::Korean, Language::Chinese}) {
            auto s = findString(id, lang);
            ASSERT_TRUE(s.has_value()) << id;
            if (id == 11203 || id == 11204) {
                EXPECT_NE(s->find("%1!s!"), std::string::npos) << id;
            }
            if (id >= 11281) {
                EXPECT_NE(s->find("%3!s!"), std::string::npos) << id;
            }
        }
    }
}

}  // namespace
}  // namespace corvane
