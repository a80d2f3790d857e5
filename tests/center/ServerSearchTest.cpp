// Server entries (name lookup, display name) and the search for the fastest address, with
// real HTTP probes against the substitute center on loopback.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netdb.h>

#include "base/Messages.h"
#include "center/CenterTestSupport.h"
#include "center/ServerSearch.h"
#include "support/QueueTarget.h"
#include "tools/FakeCenter.h"
#include "tools/RawServer.h"

namespace corvane {
namespace {

using corvane::testing::QueueTarget;

// Tests for ServerEntry, which turns a name into an address list through an injected lookup (or
// the system one), and for ServerSearch, which probes those addresses over HTTP and writes back
// the ones that answered. Injected lookups are lambdas that fill `out` and return a
// getaddrinfo-style error code. The search tests use CONNECT_TO entries to send each address's
// port 80 to the substitute center, which gives every address its own status and delay. A search
// posts MSG_SEARCH_RESULT to the queue target, and the entry only changes once Collect is called;
// `ip` returns network byte order, as inet_addr does.
uint32_t ip(const char* dotted) { return inet_addr(dotted); }

TEST(ServerEntryTest, LookupOutcomesGiveAddressesOrTheirText) {
    setLanguage(Language::English);
    struct Case {
        const char* name;
        int error;
        std::vector<uint32_t> answer;
        bool single;
        const char* errorText;
    } cases[] = {
        {"one", 0, {ip("10.0.0.1")}, true, ""},
        {"three", 0, {ip("10.0.0.3"), ip("10.0.0.1"), ip("10.0.0.2")}, false, ""},
        {"none", EAI_NONAME, {}, false, "There is no the host of the name."},
        {"nodata", EAI_NODATA, {}, false, "There is no the host of the name."},
        {"failing", EAI_FAIL, {}, false, "An error has been detected during searching for DNS."},
    };
    for (const Case& c : cases) {
        ServerEntry entry(c.name, [&](const std::string&, std::vector<uint32_t>& out) {
            out = c.answer;
            return c.error;
        });
        EXPECT_EQ(entry.name(), c.name);
        // A nonzero error must leave the entry empty even if the lookup filled `out` before
        // failing; only a successful lookup keeps the answer.
        EXPECT_EQ(entry.addresses(), c.error ? std::vector<uint32_t>{} : c.answer) << c.name;
        EXPECT_EQ(entry.isSingle(), c.single) << c.name;
        EXPECT_EQ(entry.errorText(), c.errorText) << c.name;
    }
}

// EAI_AGAIN makes the entry call the lookup again: one first call plus kTryAgainRepeats repeats,
// after which the entry gives up with empty addresses and a non-empty error text.
TEST(ServerEntryTest, TryAgainIsRepeatedABoundedNumberOfTimes) {
    int calls = 0;
    ServerEntry stubborn("x", [&](const std::string&, std::vector<uint32_t>&) {
        ++calls;
        return EAI_AGAIN;
    });
    EXPECT_EQ(calls, 1 + ServerEntry::kTryAgainRepeats);
    EXPECT_TRUE(stubborn.addresses().empty());
    EXPECT_FALSE(stubborn.errorText().empty());

    calls = 0;
    // This lookup succeeds on its third call, so the test expects at least two repeats to be
    // allowed.
    ServerEntry recovers("x", [&](const std::string&, std::vector<uint32_t>& out) {
        if (++calls < 3) return EAI_AGAIN;
        out = {ip("10.1.1.1")};
        return 0;
    });
    EXPECT_EQ(recovers.addresses(), std::vector<uint32_t>{ip("10.1.1.1")});
    EXPECT_TRUE(recovers.errorText().empty());
}

TEST(ServerEntryTest, SystemLookupResolvesDottedAddresses) {
    ServerEntry entry("192.0.2.17");
    EXPECT_EQ(entry.addresses(), std::vector<uint32_t>{ip("192.0.2.17")});
    EXPECT_TRUE(entry.isSingle());
}

TEST(ServerEntryTest, DisplayNameCutsTheSuffixAfterTheFirstCharacter) {
    const char* suffix = ".varnex.corvane.net";
    EXPECT_EQ(ServerDisplayName("vpn1.varnex.corvane.net", suffix), "vpn1");
    EXPECT_EQ(ServerDisplayName(".varnex.corvane.net", suffix), ".varnex.corvane.net");
    // The suffix is cut at its first occurrence after the first character, so a name that repeats
    // the suffix keeps only "a".
    EXPECT_EQ(ServerDisplayName("a.varnex.corvane.net.varnex.corvane.net", suffix), "a");
    EXPECT_EQ(ServerDisplayName("10.0.0.1", suffix), "10.0.0.1");
    EXPECT_EQ(ServerDisplayName("vpn1.example.net", suffix), "vpn1.example.net");
}

// Each probed address is sent to the substitute center, which answers per Host header.
class ServerSearchTest : public ::testing::Test {
protected:
    void SetUp() override {
        corvane::testing::prepareCenterTest();
        ASSERT_TRUE(center_.start("127.0.0.1", 0, 16));
        options_ = corvane::testing::testHttpOptions();
        search_.SetNotifyTarget(&target_);
    }
    // Sets the center's answer for this address and adds a CONNECT_TO entry, so a probe of the
    // address on port 80 reaches the center on loopback.
    void probeAt(const char* address, int status, int delayMs) {
        tools::Answer answer;
        answer.status = status;
        answer.delay = std::chrono::milliseconds(delayMs);
        center_.setProbe(address, answer);
        options_.connectTo.push_back(center_.connectTo(address));
    }
    ServerEntry entryOf(std::vector<uint32_t> addresses) {
        return ServerEntry("server", [addresses](const std::string&, std::vector<uint32_t>& out) {
            out = addresses;
            return 0;
        });
    }
    // Runs the search to its message and collects like the connection page does.
    uintptr_t run(ServerEntry& entry) {
        // Options must be set before SearchAddresses so the probes use this test's time-outs and
        // CONNECT_TO entries.
        search_.SetHttpOptions(options_);
        search_.SearchAddresses(entry);
        auto message = target_.nextOf(MSG_SEARCH_RESULT, std::chrono::seconds(60));
        EXPECT_TRUE(message.has_value());
        uintptr_t wParam = message ? message->wParam : 0;
        // The done bit of wParam tells Collect whether the search finished; the entry's addresses
        // are replaced only here.
        search_.Collect((wParam & SEARCH_DONE_BIT) != 0);
        return wParam;
    }

    tools::FakeCenter center_;
    HttpOptions options_;
    QueueTarget target_;
    ServerSearch search_;
};

TEST_F(ServerSearchTest, OrdersAnsweringAddressesByTimeAndDropsTheOthers) {
    // Delays far apart, so the order holds on a busy machine too.
    probeAt("10.0.0.1", 200, 1000);
    probeAt("10.0.0.2", 200, 0);
    probeAt("10.0.0.3", 200, 500);
    probeAt("10.0.0.4", 404, 0);
    // 10.0.0.5 goes to a port nobody listens on.
    options_.connectTo.push_back("10.0.0.5:80:127.0.0.1:" + std::to_string(tools::UnusedLoopbackPort()));
    // Expected: the three 200 answers ordered by delay (0, 500, 1000 ms); the 404 and the refused
    // connection are dropped.
    ServerEntry entry = entryOf({ip("10.0.0.1"), ip("10.0.0.2"), ip("10.0.0.3"), ip("10.0.0.4"), ip("10.0.0.5")});
    ASSERT_FALSE(entry.isSingle());

    EXPECT_EQ(run(entry), SEARCH_COMPLETED);
    EXPECT_EQ(entry.addresses(), (std::vector<uint32_t>{ip("10.0.0.2"), ip("10.0.0.3"), ip("10.0.0.1")}));
    EXPECT_TRUE(entry.isSingle());
    // Every address was probed with the client's request.
    auto probes = center_.requestsTo("/");
    EXPECT_EQ(probes.size(), 4u);
    for (const auto& p : probes) {
        EXPECT_EQ(p.method, "GET");
        EXPECT_EQ(p.userAgent, "Corvane Win Client");
        EXPECT_EQ(p.accept, "text/plain, text/html");
    }
}

TEST_F(ServerSearchTest, NothingAnsweringStillCompletesWithAnEmptyEntry) {
    probeAt("10.0.1.1", 500, 0);
    ServerEntry entry = entryOf({ip("10.0.1.1"), ip("10.0.1.2")});
    options_.connectTo.push_back("10.0.1.2:80:127.0.0.1:" + std::to_string(tools::UnusedLoopbackPort()));
    EXPECT_EQ(run(entry), SEARCH_COMPLETED);
    EXPECT_TRUE(entry.addresses().empty());
    // After a search, isSingle is true even with no addresses left, unlike a failed lookup, where
    // it is false.
    EXPECT_TRUE(entry.isSingle());
}

TEST_F(ServerSearchTest, EmptyOrOversizedEntriesFailAtOnce) {
    ServerEntry empty = entryOf({});
    EXPECT_EQ(run(empty), SEARCH_FAILED);

    std::vector<uint32_t> many;
    // htonl(0x0A020000 + i) gives 10.2.0.i in network byte order, one more than kMaxCandidates
    // allows.
    for (uint32_t i = 1; i <= ServerSearch::kMaxCandidates + 1; ++i) many.push_back(htonl(0x0A020000 + i));
    ServerEntry tooMany = entryOf(many);
    EXPECT_EQ(run(tooMany), SEARCH_FAILED);
    EXPECT_EQ(tooMany.addresses(), many);  // untouched
    // Neither entry led to any probe: the refusal comes before any request is sent.
    EXPECT_TRUE(center_.requests().empty());
}

TEST_F(ServerSearchTest, ASecondSearchWhileOneRunsIsIgnored) {
    probeAt("10.0.2.1", 200, 300);
    probeAt("10.0.2.2", 200, 0);
    ServerEntry first = entryOf({ip("10.0.2.1")});
    ServerEntry second = entryOf({ip("10.0.2.2")});
    search_.SetHttpOptions(options_);
    search_.SearchAddresses(first);
    // The first search is still waiting on its 300 ms delay, so this call must not start a second
    // search.
    search_.SearchAddresses(second);  // ignored
    auto message = target_.nextOf(MSG_SEARCH_RESULT, std::chrono::seconds(60));
    ASSERT_TRUE(message.has_value());
    search_.Collect(true);
    EXPECT_EQ(first.addresses(), std::vector<uint32_t>{ip("10.0.2.1")});
    EXPECT_FALSE(target_.next(std::chrono::milliseconds(500)).has_value());
    EXPECT_EQ(center_.requestsTo("/").size(), 1u);
}

TEST_F(ServerSearchTest, DestroyingARunningSearchDoesNotWaitForSilentServers) {
    tools::RawServer silent("", true);
    ASSERT_TRUE(silent.start());
    // With a 600 s stall time-out, only destroying the search can end the hung probe; the 60 s
    // bound below would catch a destructor that waited for it.
    options_.stallTimeout = std::chrono::seconds(600);
    options_.connectTo.push_back("10.0.3.1:80:127.0.0.1:" + std::to_string(silent.port()));
    ServerEntry entry = entryOf({ip("10.0.3.1")});
    auto begin = std::chrono::steady_clock::now();
    {
        ServerSearch search;
        search.SetHttpOptions(options_);
        search.SearchAddresses(entry);
        // Waits up to about 4 s for the probe to connect, so the search is destroyed while the
        // request is hanging rather than before it starts.
        for (int i = 0; i < 200 && silent.connections() == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(60));
}

}  // namespace
}  // namespace corvane
