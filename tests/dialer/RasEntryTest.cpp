// The phone-book entry against the simulated service's phone book.
#include <gtest/gtest.h>

#include "dialer/ExRasException.h"
#include "dialer/RasEntry.h"
#include "dialer/SimulatedRemoteAccess.h"

namespace corvane {
namespace {

using Op = SimulatedRemoteAccess::Operation;

// The options of a new entry without routing-table use. Routing-table use clears 0x10, giving
// 0x05140200.
constexpr std::uint32_t kAllOptions = 0x05140210;

// has401, has500 and has501 say which version-gated field groups the record should hold for
// version. A group that is absent stays 0.
struct VersionCase {
    unsigned version;
    bool has401, has500, has501;
};

class EntryVersionTest : public ::testing::TestWithParam<VersionCase> {};

TEST_P(EntryVersionTest, FieldsFollowThePlatformVersion) {
    const VersionCase c = GetParam();
    RasEntryRecord r;
    // The common fields are set at every version. The dial and hang-up extra fields come from
    // 0x401, type, encryption and VPN strategy from 0x500, and options2 and the redial settings
    // from 0x501.
    fillCorvaneNetEntryRecord(r, "vpn1.example.net", "WAN Miniport (L2TP)", c.version);

    EXPECT_EQ(r.options, kAllOptions);
    EXPECT_EQ(r.countryId, 82u);
    EXPECT_EQ(r.countryCode, 82u);
    EXPECT_EQ(r.netProtocols, 4u);
    EXPECT_EQ(r.framingProtocol, 1u);
    EXPECT_EQ(r.deviceType, "vpn");
    EXPECT_EQ(r.deviceName, "WAN Miniport (L2TP)");
    EXPECT_EQ(r.localPhoneNumber, "vpn1.example.net");

    EXPECT_EQ(r.dialMode, c.has401 ? 2u : 0u);
    EXPECT_EQ(r.dialExtraPercent, c.has401 ? 100u : 0u);
    EXPECT_EQ(r.dialExtraSampleSeconds, c.has401 ? 120u : 0u);
    EXPECT_EQ(r.hangUpExtraPercent, c.has401 ? 10u : 0u);
    EXPECT_EQ(r.hangUpExtraSampleSeconds, c.has401 ? 120u : 0u);
    EXPECT_EQ(r.type, c.has500 ? 2u : 0u);
    EXPECT_EQ(r.encryptionType, c.has500 ? 3u : 0u);
    EXPECT_EQ(r.vpnStrategy, c.has500 ? 3u : 0u);
    EXPECT_EQ(r.options2, c.has501 ? 0x44u : 0u);
    EXPECT_EQ(r.redialCount, c.has501 ? 3u : 0u);
    EXPECT_EQ(r.redialPause, c.has501 ? 5u : 0u);
}

// The values step across each threshold from 0x400 up. kEntryPlatformVersion is expected to
// include every group.
INSTANTIATE_TEST_SUITE_P(Versions, EntryVersionTest,
                         ::testing::Values(VersionCase{0x400, false, false, false},
                                           VersionCase{0x401, true, false, false},
                                           VersionCase{0x500, true, true, false},
                                           VersionCase{0x501, true, true, true},
                                           VersionCase{kEntryPlatformVersion, true, true, true}));

class RasEntryTest : public ::testing::Test {
protected:
    SimulatedRemoteAccess service;
    RasEntry entry{service};

    // Reads the stored "corvane" entry. If it is missing, it adds a failure and returns an empty
    // record so the caller's comparisons still run.
    RasEntryRecord stored() {
        auto r = service.storedEntry("corvane");
        EXPECT_TRUE(r.has_value());
        return r.value_or(RasEntryRecord{});
    }
};

TEST_F(RasEntryTest, CreatesTheCorvaneEntryForTheServer) {
    entry.prepare();
    // prepare comes before initCorvaneNetEntry. The entry is stored as "corvane", with the server
    // as its phone number and the record size the service reports.
    entry.initCorvaneNetEntry("vpn1.example.net");

    RasEntryRecord r = stored();
    EXPECT_EQ(r.localPhoneNumber, "vpn1.example.net");
    EXPECT_EQ(r.options, kAllOptions);
    EXPECT_EQ(r.deviceName, "WAN Miniport (L2TP)");  // not the PPTP device listed first
    EXPECT_EQ(r.size, service.entryRecordSize());
    EXPECT_EQ(entry.name(), "corvane");
    EXPECT_TRUE(entry.isCreated());
    EXPECT_EQ(*entry.record(), r);
}

TEST_F(RasEntryTest, LongServerNameIsCutTo128Characters) {
    entry.prepare();
    entry.initCorvaneNetEntry(std::string(200, 'a'));
    // A 200-character server name is stored as its first 128 characters.
    EXPECT_EQ(stored().localPhoneNumber, std::string(128, 'a'));
}

TEST_F(RasEntryTest, OnlyADeviceOfTypeExactlyVpnNamingL2tpIsTaken) {
    struct Case {
        std::vector<RasDeviceInfo> devices;
        std::string expected;
    };
    // The type must equal "vpn" exactly, with case and trailing space counting, and the name must
    // contain upper-case "L2TP". The first match wins. When no device matches, the name is left
    // empty and no exception is thrown.
    const Case cases[] = {
        {{{"VPN", "WAN Miniport (L2TP)"}}, ""},
        {{{"vpn ", "WAN Miniport (L2TP)"}}, ""},
        {{{"vpnx", "WAN Miniport (L2TP)"}}, ""},
        {{{"vpn", "WAN Miniport (l2tp)"}}, ""},
        {{{"vpn", "WAN Miniport (PPTP)"}, {"vpn", "L2TP one"}, {"vpn", "L2TP two"}}, "L2TP one"},
        {{}, ""},
    };
    // prepare before each case removes the entry the previous case stored.
    for (const Case& c : cases) {
        service.setDevices(c.devices);
        entry.prepare();
        entry.initCorvaneNetEntry("server");
        EXPECT_EQ(stored().deviceName, c.expected);
    }
}

TEST_F(RasEntryTest, RoutingTableUseClearsOnlyTheDefaultGatewayOption) {
    entry.prepare();
    entry.initCorvaneNetEntry("server");
    entry.setUseRoutingTable(true);
    EXPECT_EQ(stored().options, 0x05140200u);
    entry.setUseRoutingTable(false);
    EXPECT_EQ(stored().options, kAllOptions);
}

TEST_F(RasEntryTest, RestoreDeletesACreatedEntryAndWritesBackALoadedOne) {
    entry.prepare();
    entry.initCorvaneNetEntry("server");
    // restore deletes a created entry and clears name(). On a loaded entry, where isCreated is
    // false, it writes back the record as loaded, which undoes the routing-table change.
    entry.restore();
    EXPECT_FALSE(service.hasEntry("corvane"));
    EXPECT_TRUE(entry.name().empty());

    RasEntryRecord foreign;
    fillCorvaneNetEntryRecord(foreign, "other", "dev", kEntryPlatformVersion);
    ASSERT_EQ(service.setEntryProperties("office", foreign), 0u);
    entry.prepare();
    entry.loadEntry("office");
    EXPECT_FALSE(entry.isCreated());
    entry.setUseRoutingTable(true);
    EXPECT_EQ(service.storedEntry("office")->options, 0x05140200u);
    entry.restore();
    ASSERT_TRUE(service.hasEntry("office"));
    EXPECT_EQ(service.storedEntry("office")->options, kAllOptions);
}

TEST_F(RasEntryTest, FailuresCarryTheirPlaceTheEntryStateAndTheCode) {
    struct Case {
        Op operation;
        std::string what;
    };
    // Each expected text is the exact what() string. Every case carries STATE_ENTRY_ERROR and code
    // 624.
    const Case cases[] = {
        {Op::EnumDevices, "RasEnumDevices in RasEntry::getVpnDeviceName"},
        {Op::SetEntryProperties, "on RasSetEntryProperties in RasEntry::initCorvaneNetEntry"},
        {Op::GetEntryProperties, "on RasGetEntryProperties in RasEntry::initCorvaneNetEntry"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        service.failOperation(c.operation, 624);
        entry.prepare();
        try {
            entry.initCorvaneNetEntry("server");
            ADD_FAILURE() << "no exception";
        } catch (const ExRasException& e) {
            EXPECT_EQ(std::string(e.what()), c.what);
            EXPECT_EQ(e.state, STATE_ENTRY_ERROR);
            EXPECT_EQ(e.code, 624u);
        }
        // Code 0 clears the failure, so the next case fails only at its own operation.
        service.failOperation(c.operation, 0);
    }
}

TEST_F(RasEntryTest, EntryLeftByAFailedReadIsRemovedByTheNextPrepare) {
    service.failOperation(Op::GetEntryProperties, 623);
    entry.prepare();
    // The entry is written before the read-back fails, so it stays in the phone book. The next
    // prepare deletes it.
    EXPECT_THROW(entry.initCorvaneNetEntry("server"), ExRasException);
    EXPECT_TRUE(service.hasEntry("corvane"));
    entry.prepare();
    EXPECT_FALSE(service.hasEntry("corvane"));
}

TEST_F(RasEntryTest, StoreRefusedWhenSwitchingRoutingTableUse) {
    entry.prepare();
    entry.initCorvaneNetEntry("server");
    // The entry is already stored; only the rewrite for the routing-table switch fails, and its
    // place text names setUseRoutingTable.
    service.failOperation(Op::SetEntryProperties, 624);
    try {
        entry.setUseRoutingTable(true);
        ADD_FAILURE() << "no exception";
    } catch (const ExRasException& e) {
        EXPECT_STREQ(e.what(), "on RasSetEntryProperties in RasEntry::setUseRoutingTable");
        EXPECT_EQ(e.state, STATE_ENTRY_ERROR);
    }
}

}  // namespace
}  // namespace corvane
