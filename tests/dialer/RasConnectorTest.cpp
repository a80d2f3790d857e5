// The dialer over the simulated remote-access service.
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <chrono>
#include <ctime>
#include <mutex>
#include <thread>

#include "dialer/RasConnector.h"
#include "dialer/SimulatedRemoteAccess.h"
#include "support/QueueTarget.h"

namespace corvane {
namespace {

using namespace std::chrono_literals;
using testing::PostedMessage;
using testing::QueueTarget;
using Op = SimulatedRemoteAccess::Operation;

// Records, with every message, what the connector's lastState was when it was posted.
class RecordingTarget : public QueueTarget {
public:
    // Set in SetUp to the fixture's connector. While it is null, every post records -1 instead of
    // a state.
    const RasConnector* connector = nullptr;
    // Holds one entry per post, in post order, so index i pairs with the i-th RasConnectorMessage
    // taken from the queue. It is guarded by mutex_ because posting and reading may run on
    // different threads.
    std::vector<int> lastStateAtPost;

    // Reads lastState before forwarding the message, so each entry holds what the connector had
    // when it posted, not what it has after the handler ran. The ordering test depends on this.
    void post(unsigned message, uintptr_t wParam, intptr_t lParam) override {
        {
            std::lock_guard lock(mutex_);
            lastStateAtPost.push_back(connector ? connector->lastState.load() : -1);
        }
        // Forwards only after the lock is released, so the queue's own locking never runs while
        // mutex_ is held.
        QueueTarget::post(message, wParam, lParam);
    }
    // Returns a copy taken under the lock, so the caller can index it while posts continue.
    std::vector<int> seenLastStates() {
        std::lock_guard lock(mutex_);
        return lastStateAtPost;
    }

private:
    std::mutex mutex_;
};

// Each test gets a fresh simulated service, a connector bound to it and a recording target.
// service is declared before connector, so it already exists when connector is constructed from
// it.
class RasConnectorTest : public ::testing::Test {
protected:
    SimulatedRemoteAccess service;
    RasConnector connector{service};
    RecordingTarget target;

    void SetUp() override { target.connector = &connector; }

    // Uses fixed credentials and a fixed server. Tests that check the dial parameters or
    // dialedNumber compare against these literals.
    bool dial(bool useRoutingTable = false) {
        return connector.connect(&target, "user1", "secret", "vpn1.example.net", useRoutingTable);
    }

    // The dial states posted until `last` (inclusive); fails the test on a time-out.
    std::vector<PostedMessage> until(int last) {
        // Collects RasConnectorMessage posts until one whose wParam, the state, equals last. Each
        // wait lasts up to 20 s; on a time-out it adds a non-fatal failure and returns what it has
        // so far.
        std::vector<PostedMessage> seen;
        for (;;) {
            auto m = target.nextOf(RasConnectorMessage, 20s);
            if (!m) {
                ADD_FAILURE() << "state " << last << " never arrived";
                return seen;
            }
            seen.push_back(*m);
            // wParam carries the state and lParam the error code, which is 0 on a successful step.
            if (static_cast<int>(m->wParam) == last) return seen;
        }
    }

    // Leaves the connector connected, with every dial step up to Connected already taken from the
    // queue. Later nextOf calls therefore see only what comes after Connected.
    void dialConnected(bool useRoutingTable = false) {
        ASSERT_TRUE(dial(useRoutingTable));
        until(RasState::Connected);
    }

    // True when nothing is posted within a short while.
    bool staysQuiet(std::chrono::milliseconds span = 300ms) { return !target.next(span).has_value(); }
};

// A real dial hangs up an established L2TP vpn connection of another owner (see the case table
// further down). So this connection still being active, with no entry written and no dial made,
// shows the arguments are checked before anything else.
TEST_F(RasConnectorTest, MissingArgumentsAreRefusedBeforeAnythingIsTouched) {
    RasConnHandle foreign = service.addForeignConnection("vpn", "WAN Miniport (L2TP)");
    struct Case {
        const char *user, *password, *phone, *message;
    };
    // Each case leaves empty only the argument after those already filled. The first empty one in
    // the order username, password, phone number decides the message.
    const Case cases[] = {
        {"", "", "server", "username is null or empty"},
        {"user", "", "server", "password is null or empty"},
        {"user", "pw", "", "phoneNumber is null or empty"},
    };
    for (const Case& c : cases) {
        try {
            connector.connect(&target, c.user, c.password, c.phone, false);
            ADD_FAILURE() << "no exception for " << c.message;
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
    EXPECT_EQ(service.setEntryCalls(), 0);
    EXPECT_EQ(service.dialCount(), 0);
    EXPECT_TRUE(service.isActive(foreign));
}

TEST_F(RasConnectorTest, DialPostsEveryStepInOrderAndEachBeforeLastStateChanges) {
    // time() counts whole seconds, so connectTime is bounded by this reading and one taken after
    // Connected.
    std::int64_t before = std::time(nullptr);
    ASSERT_TRUE(dial());
    EXPECT_EQ(connector.dialedNumber, "vpn1.example.net");
    // The handle is already set when connect returns, before any step has been handled.
    EXPECT_NE(connector._rasConn.load(), 0u);
    ASSERT_TRUE(service.lastDialParams());
    EXPECT_EQ(service.lastDialParams()->entryName, "corvane");
    EXPECT_EQ(service.lastDialParams()->userName, "user1");
    EXPECT_EQ(service.lastDialParams()->password, "secret");

    auto messages = until(RasState::Connected);
    std::vector<int> states;
    for (const auto& m : messages) {
        states.push_back(static_cast<int>(m.wParam));
        // Every step of a successful dial carries 0 here. A failed step carries its code instead.
        EXPECT_EQ(m.lParam, 0);
    }
    // Compares the whole sequence, so a missing, repeated or reordered step fails.
    EXPECT_EQ(states, SimulatedDial::defaultStates());

    // Each handler sees the previous step in lastState: the post comes first.
    std::vector<int> seen = target.seenLastStates();
    ASSERT_EQ(seen.size(), states.size());
    // Before the first step is handled, lastState holds Interactive, the value it has while
    // dialing starts.
    EXPECT_EQ(seen[0], RasState::Interactive);
    // Each entry lags one step behind. For example, the post of the second state records the first
    // state, and the post of Connected records the step before it.
    for (std::size_t i = 1; i < states.size(); ++i) EXPECT_EQ(seen[i], states[i - 1]);

    // lastState follows the post, so it may still be catching up with the last message.
    for (int i = 0; i < 500 && connector.lastState.load() != RasState::Connected; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Polls for up to 500 × 10 ms, that is 5 s, before checking.
    EXPECT_EQ(connector.lastState.load(), RasState::Connected);
    EXPECT_GE(connector.connectTime.load(), before);
    EXPECT_LE(connector.connectTime.load(), std::time(nullptr));
    EXPECT_TRUE(service.hasEntry("corvane"));
}

TEST_F(RasConnectorTest, ProjectionGivesBothTunnelEnds) {
    dialConnected();
    std::uint32_t client = 0, server = 0;
    // Returns both tunnel ends in network byte order, as inet_addr produces them. It also keeps
    // their dotted text in clientAddress and serverAddress.
    EXPECT_TRUE(connector.getProjectionInfo(client, server));
    EXPECT_EQ(client, inet_addr("100.64.0.2"));
    EXPECT_EQ(server, inet_addr("100.64.0.1"));
    EXPECT_EQ(connector.clientAddress, "100.64.0.2");
    EXPECT_EQ(connector.serverAddress, "100.64.0.1");

    // lastState follows the Connected post, so on a slow machine it may still hold the step
    // before; the exception below carries it, so wait for it to catch up first.
    for (int i = 0; i < 500 && connector.lastState.load() != RasState::Connected; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));

    // From here the simulated call fails with 730. The exception carries the place text, the
    // connector's lastState and that code.
    service.failOperation(Op::GetProjectionInfo, 730);
    try {
        connector.getProjectionInfo(client, server);
        ADD_FAILURE() << "no exception";
    } catch (const ExRasException& e) {
        EXPECT_STREQ(e.what(), "on RasGetProjectionInfo in RasConnector::getProjectionInfo");
        // This is why the wait above is needed: state is lastState at the moment of throwing.
        EXPECT_EQ(e.state, RasState::Connected);
        EXPECT_EQ(e.code, 730u);
    }
}

// With no dial, _rasConn is 0 and the connector throws a std::exception that is not an
// ExRasException. If it were an ExRasException, the first handler would catch it.
TEST_F(RasConnectorTest, ProjectionWithoutAConnectionIsRefused) {
    std::uint32_t client = 0, server = 0;
    try {
        connector.getProjectionInfo(client, server);
        ADD_FAILURE() << "no exception";
    } catch (const ExRasException&) {
        ADD_FAILURE() << "wrong exception";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "RasConnector::getProjectionInfo() - _rasConn is NULL");
    }
}

TEST_F(RasConnectorTest, EventsWithAnotherMessageValueAreIgnored) {
    SimulatedDial d;
    // The simulated dial reports its steps under another message value. The connector ignores
    // them, so nothing is posted and lastState and connectTime keep their starting values.
    d.callbackMessage = 0xCCCC;
    service.queueDial(d);
    ASSERT_TRUE(dial());
    EXPECT_TRUE(staysQuiet(600ms));
    EXPECT_EQ(connector.lastState.load(), RasState::Interactive);
    EXPECT_EQ(connector.connectTime.load(), 0);
}

TEST_F(RasConnectorTest, FailedStepArrivesWithItsCodeAndDisconnectEndsTheDial) {
    // The dial stops at Authenticate with 691 in lParam and posts nothing after it.
    service.queueDial(SimulatedDial::failingAt(RasState::Authenticate, 691));
    ASSERT_TRUE(dial());
    auto messages = until(RasState::Authenticate);
    EXPECT_EQ(messages.back().lParam, 691);
    EXPECT_TRUE(staysQuiet());

    // disconnect posts STATE_HUNG_UP even though the dial never reached Connected. It also clears
    // the handle and the target window and removes the entry.
    connector.disconnect();
    auto m = target.nextOf(RasConnectorMessage);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->wParam, static_cast<uintptr_t>(STATE_HUNG_UP));
    EXPECT_EQ(connector._rasConn.load(), 0u);
    EXPECT_EQ(connector.targetWindow.load(), nullptr);
    EXPECT_FALSE(service.hasEntry("corvane"));
    EXPECT_EQ(connector.lastState.load(), RasState::Authenticate);  // only the dial changes it
}

TEST_F(RasConnectorTest, DisconnectGivesHungUpAndNeverConnectionLost) {
    // The drop is scheduled 300 ms after Connected, but disconnect comes first. The 600 ms quiet
    // span covers the moment the drop would have fired, and no STATE_CONNECTION_LOST may appear.
    service.queueDial(SimulatedDial::droppingAfter(300ms));
    dialConnected();
    RasConnHandle own = connector._rasConn.load();
    connector.disconnect();
    auto m = target.nextOf(RasConnectorMessage);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->wParam, static_cast<uintptr_t>(STATE_HUNG_UP));
    EXPECT_EQ(m->lParam, 0);
    // Exactly one hang-up call is made on the own handle.
    EXPECT_EQ(service.hangUpCalls(own), 1);
    EXPECT_FALSE(service.hasEntry("corvane"));
    EXPECT_TRUE(staysQuiet(600ms));
}

TEST_F(RasConnectorTest, DroppedConnectionIsReportedAsLost) {
    // About 100 ms after Connected the connection drops. STATE_CONNECTION_LOST arrives with lParam
    // 0, and the same fields a hang-up clears are cleared.
    service.queueDial(SimulatedDial::droppingAfter(100ms));
    dialConnected();
    auto m = target.nextOf(RasConnectorMessage);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->wParam, static_cast<uintptr_t>(STATE_CONNECTION_LOST));
    EXPECT_EQ(m->lParam, 0);
    EXPECT_EQ(connector._rasConn.load(), 0u);
    EXPECT_EQ(connector.targetWindow.load(), nullptr);
    EXPECT_FALSE(service.hasEntry("corvane"));
    connector.stopWatch();  // reaps the finished watcher

    // The next dial gets a watcher of its own again.
    service.queueDial(SimulatedDial::droppingAfter(100ms));
    dialConnected();
    m = target.nextOf(RasConnectorMessage);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->wParam, static_cast<uintptr_t>(STATE_CONNECTION_LOST));
}

TEST_F(RasConnectorTest, StoppedWatcherPostsNothing) {
    dialConnected();
    RasConnHandle own = connector._rasConn.load();
    // With the watcher stopped, a drop goes unreported and the handle is not cleared.
    connector.stopWatch();
    service.dropConnection(own);
    EXPECT_TRUE(staysQuiet(600ms));
    EXPECT_EQ(connector._rasConn.load(), own);
}

TEST_F(RasConnectorTest, HangUpOfAnEndedConnectionStillCleansUp) {
    dialConnected();
    RasConnHandle own = connector._rasConn.load();
    connector.stopWatch();
    service.dropConnection(own);
    // The service no longer has the connection, so it records no hang-up call on it. hangUp still
    // posts STATE_HUNG_UP, removes the entry and clears the handle.
    connector.hangUp();
    EXPECT_EQ(service.hangUpCalls(own), 0);
    auto m = target.nextOf(RasConnectorMessage);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->wParam, static_cast<uintptr_t>(STATE_HUNG_UP));
    EXPECT_FALSE(service.hasEntry("corvane"));
    EXPECT_EQ(connector._rasConn.load(), 0u);
}

TEST_F(RasConnectorTest, EndOfConnectionWaitGivesUpAfterFiveSeconds) {
    SimulatedDial stuck;
    // With hangUpCompletes false, the connection never ends. hangUp waits for that end, gives up
    // after about 5 s, and still posts STATE_HUNG_UP.
    stuck.hangUpCompletes = false;
    service.queueDial(stuck);
    dialConnected();
    connector.stopWatch();
    auto start = std::chrono::steady_clock::now();
    connector.hangUp();
    auto took = std::chrono::steady_clock::now() - start;
    EXPECT_GE(took, 5s);
    EXPECT_LT(took, 60s);  // bounded, however slow the machine
    auto m = target.nextOf(RasConnectorMessage);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->wParam, static_cast<uintptr_t>(STATE_HUNG_UP));
}

TEST_F(RasConnectorTest, OnlyEstablishedL2tpVpnConnectionsOfOthersAreHungUpBeforeDialing) {
    struct Case {
        const char *type, *name;
        int state;
        bool hungUp;
    };
    // Only Connected connections of type vpn or rasvpn whose device name contains L2TP are
    // expected to be hung up. The connection at Authenticate, the modem and the PPTP device stay
    // active.
    const Case cases[] = {
        {"vpn", "WAN Miniport (L2TP)", RasState::Connected, true},
        {"rasvpn", "Other L2TP adapter", RasState::Connected, true},
        {"vpn", "WAN Miniport (L2TP)", RasState::Authenticate, false},
        {"modem", "L2TP modem", RasState::Connected, false},
        {"vpn", "WAN Miniport (PPTP)", RasState::Connected, false},
    };
    std::vector<RasConnHandle> handles;
    for (const Case& c : cases) handles.push_back(service.addForeignConnection(c.type, c.name, c.state));
    dialConnected();
    for (std::size_t i = 0; i < handles.size(); ++i) {
        // The streamed type and name identify the failing case.
        EXPECT_EQ(service.isActive(handles[i]), !cases[i].hungUp) << cases[i].type << " " << cases[i].name;
    }
    // A foreign hang-up is not reported.
    for (const auto& m : target.drain()) EXPECT_NE(m.wParam, static_cast<uintptr_t>(STATE_HUNG_UP));
}

TEST_F(RasConnectorTest, RedialWhileConnectedHangsUpTheOwnConnectionFirst) {
    dialConnected();
    RasConnHandle first = connector._rasConn.load();
    // Uses a second target for the redial. The old target receives STATE_HUNG_UP of the first
    // connection, while the new one receives OpenPort, the first step of the new dial.
    QueueTarget second;
    ASSERT_TRUE(connector.connect(&second, "user1", "secret", "vpn2.example.net", false));
    auto m = target.nextOf(RasConnectorMessage);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->wParam, static_cast<uintptr_t>(STATE_HUNG_UP));
    EXPECT_FALSE(service.isActive(first));
    EXPECT_NE(connector._rasConn.load(), first);
    EXPECT_EQ(connector.dialedNumber, "vpn2.example.net");
    auto step = second.nextOf(RasConnectorMessage);
    ASSERT_TRUE(step);
    EXPECT_EQ(step->wParam, static_cast<uintptr_t>(RasState::OpenPort));
}

TEST_F(RasConnectorTest, RoutingTableUseTakesTheDefaultGatewayOptionAway) {
    dialConnected(true);
    // With routing-table use, the stored options lack 0x10 compared with 0x05140210. Dialing again
    // without it sets the bit again.
    EXPECT_EQ(service.storedEntry("corvane")->options, 0x05140200u);
    connector.disconnect();
    // Consumes the STATE_HUNG_UP of the disconnect, so it is not taken for a step of the next
    // dial.
    ASSERT_TRUE(target.nextOf(RasConnectorMessage));
    dialConnected(false);
    EXPECT_EQ(service.storedEntry("corvane")->options, 0x05140210u);
}

TEST_F(RasConnectorTest, RefusedDialRemovesTheEntry) {
    SimulatedDial refused;
    // The dial call itself is refused with 711, so connect throws instead of returning, with
    // lastState still Interactive. The entry it wrote is removed and no handle is kept.
    refused.dialRefusedCode = 711;
    service.queueDial(refused);
    try {
        dial();
        ADD_FAILURE() << "no exception";
    } catch (const ExRasException& e) {
        EXPECT_STREQ(e.what(), "on RasDial in RasConnector::connect");
        EXPECT_EQ(e.code, 711u);
        EXPECT_EQ(e.state, RasState::Interactive);
    }
    EXPECT_FALSE(service.hasEntry("corvane"));
    EXPECT_EQ(connector._rasConn.load(), 0u);
}

TEST_F(RasConnectorTest, UnreadableDialParametersLeaveTheEntryForTheNextDial) {
    // Reading the dial parameters fails with 623 after the entry has been written, and the entry
    // stays. Code 0 then clears the failure, and the next dial succeeds with that entry in place.
    service.failOperation(Op::GetEntryDialParams, 623);
    try {
        dial();
        ADD_FAILURE() << "no exception";
    } catch (const ExRasException& e) {
        EXPECT_STREQ(e.what(), "on RasGetEntryDialParams in RasConnector::connect");
        EXPECT_EQ(e.code, 623u);
    }
    EXPECT_TRUE(service.hasEntry("corvane"));
    service.failOperation(Op::GetEntryDialParams, 0);
    dialConnected();
}

TEST_F(RasConnectorTest, DestructionHangsUpSilently) {
    // optional lets the test destroy the connector mid-connection with reset().
    std::optional<RasConnector> local;
    local.emplace(service);
    ASSERT_TRUE(local->connect(&target, "u", "p", "server", false));
    // Waits for a first step, so the dial is under way before destruction.
    ASSERT_TRUE(target.nextOf(RasConnectorMessage));
    RasConnHandle own = local->_rasConn.load();
    local.reset();
    EXPECT_FALSE(service.isActive(own));
    EXPECT_FALSE(service.hasEntry("corvane"));
    // Destruction hangs up and removes the entry without posting STATE_HUNG_UP, so only dial steps
    // remain in the queue.
    for (const auto& m : target.drain()) EXPECT_NE(m.wParam, static_cast<uintptr_t>(STATE_HUNG_UP));
}

}  // namespace
}  // namespace corvane
