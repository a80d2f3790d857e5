/*
 * Dials a VPN connection through a RemoteAccess service and reports each dial step, a hang-up or a
 * drop to the MessageTarget in targetWindow. connect prepares the phone-book entry under
 * entryMutex and gives the service a callback that reaches onDialEvent through a shared
 * CallbackSlot, so callbacks after destruction or from an older dial are dropped. On Connected, a
 * watcher thread waits for the service's disconnection event. disconnect instead runs hangUp on a
 * worker thread kept in hangUpWorkers. Both paths end in finishOwnConnection, whose
 * compare-exchange on _rasConn lets only the first of them restore the entry and post the final
 * state.
 */
#include "dialer/RasConnector.h"

#include <arpa/inet.h>

#include <chrono>
#include <ctime>
#include <stdexcept>
#include <system_error>

#include "dialer/RasStateTable.h"

namespace corvane {

namespace {

using Clock = std::chrono::steady_clock;

// The watcher and hangUp re-read the status this often while waiting for a hung-up connection to
// report Disconnected.
constexpr auto kStatusPollInterval = std::chrono::milliseconds(50);
// Past this limit waitForEndOfConnection stops polling and the caller goes on to finish the
// connection; with the 50 ms sleep before each check, a wait lasts a little over 5 seconds.
constexpr auto kEndOfConnectionLimit = std::chrono::seconds(5);

// Keeps the first `limit` characters: a 300-character user name cut at UNLEN becomes its first
// 256. Shorter text comes back unchanged.
std::string truncated(const std::string& text, std::size_t limit) {
    return text.size() > limit ? text.substr(0, limit) : text;
}

// The standard dotted-address parser's answer: INADDR_NONE for anything unparsable.
std::uint32_t parseDotted(const std::string& text) {
    in_addr address{};
    if (inet_pton(AF_INET, text.c_str(), &address) != 1) return INADDR_NONE;
    // s_addr is already in network byte order, and getProjectionInfo passes it on unchanged.
    return address.s_addr;
}

}  // namespace

RasConnector::RasConnector(RemoteAccess& remoteAccess)
    : service(remoteAccess), rasEntry(remoteAccess), slot(std::make_shared<CallbackSlot>()) {
    // The slot can outlive the connector while a dial callback still holds it; owner is its only
    // way back to the connector.
    slot->owner = this;
}

RasConnector::~RasConnector() {
    {
        // Clearing owner under the slot's mutex waits for a callback that is inside onDialEvent
        // right now, and makes every later callback return early.
        std::lock_guard lock(slot->mutex);
        slot->owner = nullptr;
    }
    // The watcher and the hang-up workers capture this, so both are stopped and joined before any
    // member goes away.
    stopWatch();
    reapHangUpWorkers(true);
    // The receiver may already be gone while its owner is destroyed: hang up silently.
    targetWindow.store(nullptr);
    // Ends the own connection, if any, on this thread; finishOwnConnection then takes a null
    // targetWindow and posts nothing.
    hangUp();
    std::lock_guard lock(entryMutex);
    // The entry is released only after hangUp, because hangUp restores the entry through
    // finishOwnConnection.
    rasEntry.release();
}

bool RasConnector::connect(MessageTarget* target, const std::string& username,
                           const std::string& password, const std::string& phoneNumber,
                           bool useRoutingTable, const std::string& entryName) {
    if (username.empty()) throw std::invalid_argument("username is null or empty");
    if (password.empty()) throw std::invalid_argument("password is null or empty");
    if (phoneNumber.empty()) throw std::invalid_argument("phoneNumber is null or empty");

    // A watcher of the previous connection is ended first, so that startWatch for this dial finds
    // no joinable thread and starts its own.
    stopWatch();
    reapHangUpWorkers(true);  // an earlier disconnect must be done with the entry
    // Every established L2TP VPN connection, whoever made it, is hung up before the new dial.
    hangUpStaleConnections();

    RasDialParams params;
    {
        std::lock_guard lock(entryMutex);
        // prepare undoes an entry still in use from an earlier dial, then zeroes the record.
        rasEntry.prepare();
        if (!entryName.empty()) {
            rasEntry.loadEntry(entryName);
        } else {
            rasEntry.initCorvaneNetEntry(phoneNumber);
        }
        // Read from the entry record, so a loaded entry reports its own number rather than
        // phoneNumber.
        dialedNumber = rasEntry.record()->localPhoneNumber;
        if (useRoutingTable) rasEntry.setUseRoutingTable(true);
        params.entryName = truncated(rasEntry.name(), RAS_MaxEntryName);
    }

    targetWindow.store(target);
    clientAddress.clear();
    serverAddress.clear();

    // The service fills params from the entry before the credentials are written over them.
    if (std::uint32_t code = service.getEntryDialParams(params)) {
        throw ExRasException("on RasGetEntryDialParams in RasConnector::connect", lastState.load(), code, &service);
    }
    params.userName = truncated(username, UNLEN);
    params.password = truncated(password, PWLEN);

    // Events of an earlier dial that arrive late must not count for this one.
    std::uint64_t generation = ++slot->dialGeneration;
    // The callback holds only a weak reference and this dial's generation. Once this dial raises
    // the generation to 3, a still-firing callback of the previous dial (generation 2) finds 3 !=
    // 2 and returns.
    std::weak_ptr<CallbackSlot> weakSlot = slot;
    auto callback = [weakSlot, generation](unsigned message, RasConnHandle conn, int state,
                                           std::uint32_t error) {
        auto s = weakSlot.lock();
        if (!s) return;
        std::lock_guard lock(s->mutex);
        if (!s->owner || s->dialGeneration.load() != generation) return;
        s->owner->onDialEvent(message, conn, state, error);
    };

    RasConnHandle handle = 0;
    std::uint32_t code = service.dial(params, std::move(callback), handle);
    // The password copy is overwritten with NULs as soon as the service has it, whether or not the
    // dial succeeded.
    params.password.assign(params.password.size(), '\0');
    if (code) {
        {
            std::lock_guard lock(entryMutex);
            // A failed dial undoes the entry change itself, since no connection will reach
            // finishOwnConnection for it.
            rasEntry.restore();
        }
        throw ExRasException("on RasDial in RasConnector::connect", lastState.load(), code, &service);
    }
    // The handle is stored only once the service accepted the dial; hangUp and finishOwnConnection
    // compare against it.
    _rasConn.store(handle);
    return true;
}

void RasConnector::onDialEvent(unsigned message, RasConnHandle conn, int state, std::uint32_t error) {
    if (message != WM_RASDIALEVENT) return;
    // The connect time is set before the message goes out, so whoever handles Connected
    // reads the moment of this connection, never the 0 or the time of an earlier one.
    if (state == RasState::Connected) connectTime.store(static_cast<std::int64_t>(std::time(nullptr)));
    // The state goes in wParam and the service's error in lParam; lastState is updated only after
    // the post.
    postEvent(static_cast<std::uintptr_t>(state), static_cast<std::intptr_t>(error));
    lastState.store(state);
    // The watcher starts only after Connected has been posted and lastState set.
    if (state == RasState::Connected) startWatch(conn);
}

void RasConnector::postEvent(std::uintptr_t wParam, std::intptr_t lParam) {
    if (MessageTarget* target = targetWindow.load()) target->post(RasConnectorMessage, wParam, lParam);
}

void RasConnector::startWatch(RasConnHandle conn) {
    std::lock_guard lock(watchMutex);
    // At most one watcher exists at a time; a repeated Connected leaves the running one alone.
    if (watchThread.joinable()) return;
    auto event = std::make_shared<RasWatchEvent>();
    try {
        // The event is shared so that the watcher keeps it alive even after stopWatch has moved
        // watchEvent out.
        watchThread = std::thread([this, conn, event] { watchDisconnection(conn, event); });
    } catch (const std::system_error&) {
        return;  // no watcher: a drop goes unnoticed, as when registration fails
    }
    watchEvent = std::move(event);
}

void RasConnector::watchDisconnection(RasConnHandle conn, const std::shared_ptr<RasWatchEvent>& event) {
    // If registration fails, or the wait ends for any reason other than a signal (for example
    // stopWatch closing the event), the watcher ends without posting anything.
    if (service.connectionNotification(conn, event) != 0) return;
    if (event->wait() != RasWatchEvent::WaitResult::Signalled) return;

    RasConnStatus status;
    // The same hang-up sequence as hangUp, except that the wait gives up as soon as stopWatch
    // closes the event.
    if (service.getConnectStatus(conn, status) == 0) {
        service.hangUp(conn);
        if (service.getConnectStatus(conn, status) == 0 && status.state != RasState::Disconnected) {
            waitForEndOfConnection(conn, status, event.get());
        }
    }
    // Guarded by the event so that a stopped watcher posts nothing. If disconnect or hangUp
    // already ended this handle, the compare-exchange in finishOwnConnection fails and nothing is
    // posted either.
    event->runIfOpen([&] { finishOwnConnection(conn, STATE_CONNECTION_LOST); });
}

void RasConnector::stopWatch() {
    std::shared_ptr<RasWatchEvent> event;
    std::thread thread;
    {
        std::lock_guard lock(watchMutex);
        // The members are moved out under watchMutex, so the join below runs without holding it.
        event = std::move(watchEvent);
        thread = std::move(watchThread);
    }
    if (event) event->close();
    if (thread.joinable()) {
        // A thread cannot join itself (std::thread throws), so when the watcher's own call chain
        // gets here it is detached instead.
        if (thread.get_id() == std::this_thread::get_id()) {
            thread.detach();
        } else {
            thread.join();
        }
    }
}

void RasConnector::disconnect() {
    // Learn what is to be ended before the watcher is stopped: if the watcher ended the
    // connection in the meantime, the requester still learns that it is over.
    bool hadConnection = _rasConn.load() != 0;
    MessageTarget* requester = targetWindow.load();
    stopWatch();
    // Only finished workers are joined here; running ones stay in the list.
    reapHangUpWorkers(false);
    // done lets reapHangUpWorkers tell finished workers from running ones without blocking on
    // them.
    auto done = std::make_shared<std::atomic<bool>>(false);
    try {
        std::thread worker([this, done, hadConnection, requester] {
            // own is read before hangUp. A 0 means the watcher or another hang-up already finished
            // the connection and finishOwnConnection will post nothing, so the requester is told
            // STATE_HUNG_UP here.
            RasConnHandle own = _rasConn.load();
            hangUp();
            if (own == 0 && hadConnection && requester) requester->post(RasConnectorMessage, STATE_HUNG_UP, 0);
            done->store(true);
        });
        std::lock_guard lock(workersMutex);
        // Kept so that reapHangUpWorkers can join it later.
        hangUpWorkers.push_back({std::move(worker), done});
    } catch (const std::system_error&) {
        throw std::runtime_error("RasConnector::disconnect() - fail to create thread!");
    }
}

void RasConnector::reapHangUpWorkers(bool all) {
    std::vector<HangUpWorker> finished;
    {
        std::lock_guard lock(workersMutex);
        for (auto it = hangUpWorkers.begin(); it != hangUpWorkers.end();) {
            // With all set, as in connect and the destructor, running workers are taken too, and
            // the loop below blocks until each one ends.
            if (all || it->done->load()) {
                finished.push_back(std::move(*it));
                it = hangUpWorkers.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (HangUpWorker& worker : finished) {
        // A worker that reaches this from its own thread cannot join itself and is detached.
        if (worker.thread.get_id() == std::this_thread::get_id()) {
            worker.thread.detach();
        } else if (worker.thread.joinable()) {
            worker.thread.join();
        }
    }
}

void RasConnector::hangUp(RasConnHandle conn) {
    // 0 selects the own connection; when there is none either, nothing happens and nothing is
    // posted.
    if (conn == 0) conn = _rasConn.load();
    if (conn == 0) return;

    RasConnStatus status;
    if (service.getConnectStatus(conn, status) == 0) {
        service.hangUp(conn);
        // The status is read again after the hang-up; if it is not yet Disconnected,
        // waitForEndOfConnection polls with no abandon event.
        if (service.getConnectStatus(conn, status) == 0 && status.state != RasState::Disconnected) {
            waitForEndOfConnection(conn, status, nullptr);
        }
    }
    // For a foreign handle from hangUpStaleConnections the compare-exchange fails, so nothing is
    // restored or posted.
    finishOwnConnection(conn, STATE_HUNG_UP);
}

bool RasConnector::finishOwnConnection(RasConnHandle conn, int state) {
    RasConnHandle expected = conn;
    // This runs at most once per handle. With _rasConn at 42, the first caller for 42 swaps in 0;
    // a second caller finds 0 and returns false.
    if (!_rasConn.compare_exchange_strong(expected, 0)) return false;  // foreign, or ended already
    {
        std::lock_guard lock(entryMutex);
        rasEntry.restore();
    }
    // The receiver is let go before it is told, so a handler that reads the connector
    // finds it idle already.
    if (MessageTarget* target = targetWindow.exchange(nullptr)) {
        target->post(RasConnectorMessage, static_cast<std::uintptr_t>(state), 0);
    }
    return true;
}

void RasConnector::waitForEndOfConnection(RasConnHandle conn, RasConnStatus& status,
                                          const RasWatchEvent* abandon) {
    const auto start = Clock::now();
    while (status.state != RasState::Disconnected) {
        // Checked before each sleep, so a close by stopWatch ends the wait within one poll.
        if (abandon && abandon->isClosed()) return;
        std::this_thread::sleep_for(kStatusPollInterval);
        // A failing status read ends the wait as if the connection were down.
        if (service.getConnectStatus(conn, status) != 0) return;
        if (Clock::now() - start > kEndOfConnectionLimit) return;
    }
}

void RasConnector::hangUpStaleConnections() {
    std::vector<RasConnInfo> connections;
    if (service.enumConnections(connections) != 0) return;
    for (const RasConnInfo& connection : connections) {
        RasConnStatus status;
        // Connections whose status cannot be read are skipped.
        if (service.getConnectStatus(connection.handle, status) != 0) continue;
        // Matched on the status' device name and type, not on the entry name.
        if (status.state == RasState::Connected &&
            status.deviceName.find("L2TP") != std::string::npos &&
            status.deviceType.find("vpn") != std::string::npos) {
            hangUp(connection.handle);
        }
    }
}

bool RasConnector::getProjectionInfo(std::uint32_t& client, std::uint32_t& server) {
    RasConnHandle conn = _rasConn.load();
    // Requires the own connection, which is set only once connect succeeds.
    if (conn == 0) throw std::runtime_error("RasConnector::getProjectionInfo() - _rasConn is NULL");
    RasIpProjection projection;
    if (std::uint32_t code = service.getProjectionInfo(conn, projection)) {
        throw ExRasException("on RasGetProjectionInfo in RasConnector::getProjectionInfo",
                             lastState.load(), code, &service);
    }
    // 15 characters fit the longest dotted IPv4 address, 255.255.255.255.
    clientAddress = truncated(projection.ipAddress, 15);
    serverAddress = truncated(projection.serverIpAddress, 15);
    // An unparsable address yields INADDR_NONE rather than an exception, and the method still
    // returns true.
    client = parseDotted(clientAddress);
    server = parseDotted(serverAddress);
    return true;
}

// Both come straight from the state table; the connector adds nothing.
std::optional<std::string> RasConnector::stateText(int state) { return rasStateText(state); }

int RasConnector::stateProgress(int state) { return rasStateProgress(state); }

}  // namespace corvane
