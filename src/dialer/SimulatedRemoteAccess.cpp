/*
 * Implements a remote-access service that runs entirely in memory, for tests and demos. Every
 * public call takes the one mutex, returns a forced failure code when a test has set one, and
 * works on maps of entries and connections. dial() picks a script from the queue, then the
 * chooser, then the default. It records a Connection under a fresh handle and starts a thread
 * running runDial. runDial walks the script's states and waits on the shared condition variable
 * between steps, so hangUp, endConnection and the destructor can cut a wait short. Ended
 * connections stay in the map with their ended flag set.
 */
#include "dialer/SimulatedRemoteAccess.h"

#include <algorithm>

namespace corvane {

using namespace std::chrono;

std::vector<int> SimulatedDial::defaultStates() {
    // The order in which an L2TP dial reports its steps: the addresses are projected
    // before the user counts as authenticated.
    return {RasState::OpenPort,      RasState::PortOpened,          RasState::ConnectDevice,
            RasState::DeviceConnected, RasState::AllDevicesConnected, RasState::Authenticate,
            RasState::AuthProject,   RasState::Projected,           RasState::Authenticated,
            RasState::Connected};
}

// Two devices are present from construction, so enumDevices has an answer before any test calls
// setDevices.
SimulatedRemoteAccess::SimulatedRemoteAccess()
    : devices{{"vpn", "WAN Miniport (PPTP)"}, {"vpn", "WAN Miniport (L2TP)"}} {}

// Setting shuttingDown and notifying makes every pause() return false, so each runDial returns at
// its next wait. The thread list is moved out under the lock and joined after the lock is
// released, because a dial thread must take the mutex again before it can see the flag.
SimulatedRemoteAccess::~SimulatedRemoteAccess() {
    std::vector<DialThread> threads;
    {
        std::lock_guard lock(mutex);
        shuttingDown = true;
        changed.notify_all();
        threads = std::move(dialThreads);
    }
    for (DialThread& t : threads) t.thread.join();
}

void SimulatedRemoteAccess::setDialChooser(DialChooser dialChooser) {
    std::lock_guard lock(mutex);
    chooser = std::move(dialChooser);
}

void SimulatedRemoteAccess::setDefaultDial(SimulatedDial dial) {
    std::lock_guard lock(mutex);
    defaultDial = std::move(dial);
}

void SimulatedRemoteAccess::queueDial(SimulatedDial dial) {
    std::lock_guard lock(mutex);
    queuedDials.push_back(std::move(dial));
}

void SimulatedRemoteAccess::setDevices(std::vector<RasDeviceInfo> list) {
    std::lock_guard lock(mutex);
    devices = std::move(list);
}

// A non-zero code makes each later call of that operation return the code before it does any work,
// until the operation is cleared with 0. For example, with EnumDevices forced, enumDevices returns
// the code and leaves its vector untouched.
void SimulatedRemoteAccess::failOperation(Operation operation, std::uint32_t code) {
    std::lock_guard lock(mutex);
    if (code == 0) {
        failures.erase(operation);
    } else {
        failures[operation] = code;
    }
}

// Storing an empty text would hide the base class's text, so an empty text erases the entry
// instead, and errorString falls back to RemoteAccess::errorString.
void SimulatedRemoteAccess::setErrorString(std::uint32_t code, std::string text) {
    std::lock_guard lock(mutex);
    if (text.empty()) {
        errorStrings.erase(code);
    } else {
        errorStrings[code] = std::move(text);
    }
}

// A text set by the test wins. The lock is released before the base class is asked for its text.
std::optional<std::string> SimulatedRemoteAccess::errorString(std::uint32_t code) {
    {
        std::lock_guard lock(mutex);
        if (auto it = errorStrings.find(code); it != errorStrings.end()) return it->second;
    }
    return RemoteAccess::errorString(code);
}

// Returns 0 when nothing is forced, so callers can test the result with `if (auto code = ...)`.
std::uint32_t SimulatedRemoteAccess::forcedFailure(Operation operation) const {
    auto it = failures.find(operation);
    return it == failures.end() ? 0 : it->second;
}

// Ended connections stay in the map but count as gone here. Status, hang-up, notification,
// projection and statistics calls on an ended handle therefore return InvalidHandle, while
// hangUpCalls and isActive read the map directly and still answer for it.
SimulatedRemoteAccess::Connection* SimulatedRemoteAccess::find(RasConnHandle handle) {
    auto it = connections.find(handle);
    if (it == connections.end() || it->second->ended) return nullptr;
    return it->second.get();
}

// The connection gets a default script and no dial thread, so its state never changes by itself.
// It ends only through dropConnection, or through hangUp, because the default script has
// hangUpCompletes set. When created Connected, its counters grow from the moment of this call.
RasConnHandle SimulatedRemoteAccess::addForeignConnection(const std::string& deviceType,
                                                          const std::string& deviceName, int state) {
    std::lock_guard lock(mutex);
    auto connection = std::make_shared<Connection>();
    connection->handle = nextHandle++;
    connection->entryName = "foreign";
    connection->deviceType = deviceType;
    connection->deviceName = deviceName;
    connection->state = state;
    connection->connected = state == RasState::Connected;
    connection->connectedAt = steady_clock::now();
    connections[connection->handle] = connection;
    return connection->handle;
}

// An unknown or already ended handle is ignored.
void SimulatedRemoteAccess::dropConnection(RasConnHandle handle) {
    std::lock_guard lock(mutex);
    if (Connection* c = find(handle)) endConnection(*c);
}

// Each watcher is set once and the list is cleared, so a later end sets nothing again. The notify
// wakes a runDial waiting out dropAfter, which then returns.
void SimulatedRemoteAccess::endConnection(Connection& connection) {
    connection.state = RasState::Disconnected;
    connection.ended = true;
    for (auto& watcher : connection.watchers) watcher->set();
    connection.watchers.clear();
    changed.notify_all();
}

bool SimulatedRemoteAccess::hasEntry(const std::string& name) const {
    std::lock_guard lock(mutex);
    return entries.count(name) != 0;
}

std::optional<RasEntryRecord> SimulatedRemoteAccess::storedEntry(const std::string& name) const {
    std::lock_guard lock(mutex);
    auto it = entries.find(name);
    if (it == entries.end()) return std::nullopt;
    return it->second;
}

int SimulatedRemoteAccess::setEntryCalls() const {
    std::lock_guard lock(mutex);
    return entryWrites;
}

int SimulatedRemoteAccess::dialCount() const {
    std::lock_guard lock(mutex);
    return dials;
}

std::optional<RasDialParams> SimulatedRemoteAccess::lastDialParams() const {
    std::lock_guard lock(mutex);
    return lastParams;
}

// Looks the handle up directly, so an ended connection still reports its count; an unknown handle
// gives 0.
int SimulatedRemoteAccess::hangUpCalls(RasConnHandle handle) const {
    std::lock_guard lock(mutex);
    auto it = connections.find(handle);
    return it == connections.end() ? 0 : it->second->hangUps;
}

bool SimulatedRemoteAccess::isActive(RasConnHandle handle) const {
    std::lock_guard lock(mutex);
    auto it = connections.find(handle);
    return it != connections.end() && !it->second->ended;
}

std::uint32_t SimulatedRemoteAccess::enumDevices(std::vector<RasDeviceInfo>& out) {
    std::lock_guard lock(mutex);
    if (auto code = forcedFailure(Operation::EnumDevices)) return code;
    out = devices;
    return 0;
}

// The write is counted before the forced failure and the empty-name check, so setEntryCalls
// includes refused writes.
std::uint32_t SimulatedRemoteAccess::setEntryProperties(const std::string& name, const RasEntryRecord& entry) {
    std::lock_guard lock(mutex);
    ++entryWrites;
    if (auto code = forcedFailure(Operation::SetEntryProperties)) return code;
    if (name.empty()) return RasError::InvalidParameter;
    entries[name] = entry;
    return 0;
}

std::uint32_t SimulatedRemoteAccess::getEntryProperties(const std::string& name, RasEntryRecord& entry) {
    std::lock_guard lock(mutex);
    if (auto code = forcedFailure(Operation::GetEntryProperties)) return code;
    auto it = entries.find(name);
    if (it == entries.end()) return RasError::CannotFindPhonebookEntry;
    entry = it->second;
    return 0;
}

// No Operation value covers deletion, so this call cannot be forced to fail; a missing name
// returns CannotFindPhonebookEntry.
std::uint32_t SimulatedRemoteAccess::deleteEntry(const std::string& name) {
    std::lock_guard lock(mutex);
    return entries.erase(name) ? 0 : RasError::CannotFindPhonebookEntry;
}

// Only phoneNumber is filled, from the stored entry's localPhoneNumber; every other field keeps
// what the caller passed in.
std::uint32_t SimulatedRemoteAccess::getEntryDialParams(RasDialParams& params) {
    std::lock_guard lock(mutex);
    if (auto code = forcedFailure(Operation::GetEntryDialParams)) return code;
    auto it = entries.find(params.entryName);
    if (it == entries.end()) return RasError::CannotFindPhonebookEntry;
    params.phoneNumber = it->second.localPhoneNumber;
    return 0;
}

// The dial is counted and its parameters kept before any check, so dialCount and lastDialParams
// include refused dials. The chooser is consulted only when the queue is empty, and a chooser
// returning nothing leaves the default script. dialRefusedCode is checked before the entry lookup,
// so a refusing script wins even for a missing entry. A queued script is used up either way.
std::uint32_t SimulatedRemoteAccess::dial(const RasDialParams& params, DialCallback callback,
                                          RasConnHandle& handle) {
    std::lock_guard lock(mutex);
    ++dials;
    lastParams = params;
    SimulatedDial script = defaultDial;
    if (!queuedDials.empty()) {
        script = std::move(queuedDials.front());
        queuedDials.pop_front();
    } else if (chooser) {
        if (auto chosen = chooser(params)) script = std::move(*chosen);
    }
    if (script.dialRefusedCode) return script.dialRefusedCode;
    auto entry = entries.find(params.entryName);
    if (entry == entries.end()) return RasError::CannotFindPhonebookEntry;

    auto connection = std::make_shared<Connection>();
    connection->handle = nextHandle++;
    connection->entryName = params.entryName;
    connection->deviceType = entry->second.deviceType;
    connection->deviceName = entry->second.deviceName;
    connection->script = std::move(script);
    connections[connection->handle] = connection;
    handle = connection->handle;
    // Reclaim the threads of finished dials, so a long demo does not pile them up.
    std::erase_if(dialThreads, [](DialThread& t) {
        // Only threads whose flag is set are joined. The flag is stored after runDial has returned
        // and released the mutex, so this join does not wait on the lock held here.
        if (!t.done->load()) return false;
        t.thread.join();
        return true;
    });
    // The flag is shared between the thread and its list entry, so a later dial can tell a
    // finished thread from a running one.
    auto done = std::make_shared<std::atomic<bool>>(false);
    // The thread holds the Connection by shared_ptr, alongside the map's own pointer. It keeps the
    // moved-in callback until runDial returns.
    dialThreads.push_back({std::thread([this, connection, done, callback = std::move(callback)] {
                               runDial(connection, callback);
                               done->store(true);
                           }),
                           done});
    return 0;
}

// wait_for with a predicate returns true when the predicate became true, so the negation is true
// only when the full delay passed with no hang-up, shutdown or end. For example, with a 20 ms
// stepDelay and a hangUp after 5 ms, the result is false and the dial reports no further state.
bool SimulatedRemoteAccess::pause(std::unique_lock<std::mutex>& lock, const Connection& connection,
                                  milliseconds delay) {
    return !changed.wait_for(lock, delay, [&] {
        return shuttingDown || connection.hangUpRequested || connection.ended;
    });
}

// Runs on the dial's own thread and holds the mutex except while calling back.
void SimulatedRemoteAccess::runDial(std::shared_ptr<Connection> connection, DialCallback callback) {
    std::unique_lock lock(mutex);
    // The reference stays valid for the whole walk because this thread holds the Connection, and
    // dial() set the script before the thread started.
    const SimulatedDial& script = connection->script;
    for (int state : script.states) {
        if (!pause(lock, *connection, script.stepDelay)) return;
        connection->state = state;
        // Only the state equal to failAtState carries failCode; every other state reports 0.
        std::uint32_t error = state == script.failAtState ? script.failCode : 0;
        connection->error = error;
        if (state == RasState::Connected && !error) {
            connection->connected = true;
            connection->connectedAt = steady_clock::now();
        }
        // The callback runs unlocked so it can call back into this service, for example
        // getConnectStatus, without deadlocking on the non-recursive mutex.
        lock.unlock();
        callback(script.callbackMessage, connection->handle, state, error);
        lock.lock();
        if (error) return;  // a failed dial stays where it failed until hung up
    }
    // dropAfter applies only once Connected was reached without error. A hang-up, end or shutdown
    // during that wait makes pause() return false, and the drop does not happen.
    if (connection->connected && script.dropAfter) {
        if (!pause(lock, *connection, *script.dropAfter)) return;
        endConnection(*connection);
    }
}

// Reports the state and error of the last step runDial reached, for example the failing state with
// failCode after a failed dial.
std::uint32_t SimulatedRemoteAccess::getConnectStatus(RasConnHandle handle, RasConnStatus& status) {
    std::lock_guard lock(mutex);
    Connection* c = find(handle);
    if (!c) return RasError::InvalidHandle;
    status.state = c->state;
    status.error = c->error;
    status.deviceType = c->deviceType;
    status.deviceName = c->deviceName;
    return 0;
}

// Each call is counted. The flag wakes a paused runDial, which then stops advancing. With
// hangUpCompletes false the connection stays findable and keeps its last state, for example
// Connected, after the hang-up.
std::uint32_t SimulatedRemoteAccess::hangUp(RasConnHandle handle) {
    std::lock_guard lock(mutex);
    Connection* c = find(handle);
    if (!c) return RasError::InvalidHandle;
    ++c->hangUps;
    c->hangUpRequested = true;
    changed.notify_all();
    if (c->script.hangUpCompletes) endConnection(*c);
    return 0;
}

// Lists foreign connections as well as dialed ones. Under a forced failure `out` is left
// untouched; otherwise it is cleared first.
std::uint32_t SimulatedRemoteAccess::enumConnections(std::vector<RasConnInfo>& out) {
    std::lock_guard lock(mutex);
    if (auto code = forcedFailure(Operation::EnumConnections)) return code;
    out.clear();
    for (auto& [handle, c] : connections) {
        if (!c->ended) out.push_back({handle, c->entryName, c->deviceType, c->deviceName});
    }
    return 0;
}

// An ended handle is hidden by find() and returns InvalidHandle, so a watch begun after the end
// fails instead of being set.
std::uint32_t SimulatedRemoteAccess::connectionNotification(RasConnHandle handle,
                                                            std::shared_ptr<RasWatchEvent> event) {
    std::lock_guard lock(mutex);
    if (auto code = forcedFailure(Operation::ConnectionNotification)) return code;
    Connection* c = find(handle);
    if (!c) return RasError::InvalidHandle;
    c->watchers.push_back(std::move(event));
    return 0;
}

// Addresses are available from Projected onward. The default road reports Projected before
// Authenticated, so a query during AuthProject returns ProjectionNotComplete, and a dial that
// failed at Projected still gives its addresses.
std::uint32_t SimulatedRemoteAccess::getProjectionInfo(RasConnHandle handle, RasIpProjection& projection) {
    std::lock_guard lock(mutex);
    if (auto code = forcedFailure(Operation::GetProjectionInfo)) return code;
    Connection* c = find(handle);
    if (!c) return RasError::InvalidHandle;
    if (!c->connected && c->state != RasState::Projected && c->state != RasState::Authenticated) {
        return RasError::ProjectionNotComplete;
    }
    projection.error = 0;
    projection.ipAddress = c->script.clientAddress;
    projection.serverIpAddress = c->script.serverAddress;
    return 0;
}

// Before Connected every counter is zero and the call still succeeds.
std::uint32_t SimulatedRemoteAccess::getConnectionStatistics(RasConnHandle handle, RasStatistics& s) {
    std::lock_guard lock(mutex);
    if (auto code = forcedFailure(Operation::GetConnectionStatistics)) return code;
    Connection* c = find(handle);
    if (!c) return RasError::InvalidHandle;
    if (!c->connected) {
        s = RasStatistics{};
        return 0;
    }
    auto ms = duration_cast<milliseconds>(steady_clock::now() - c->connectedAt).count();
    // The product is formed in 64 bits so that milliseconds times rate cannot overflow before the
    // division. For example, 2500 ms at 8192 bytes per second gives 2500 * 8192 / 1000 = 20480
    // bytes.
    auto grow = [ms](std::uint32_t perSecond) {
        return static_cast<std::uint32_t>(static_cast<std::uint64_t>(ms) * perSecond / 1000);
    };
    // The duration is in milliseconds, truncated to 32 bits.
    s.connectDuration = static_cast<std::uint32_t>(ms);
    s.bytesXmited = grow(c->script.bytesSentPerSecond);
    s.bytesRcved = grow(c->script.bytesReceivedPerSecond);
    s.framesXmited = grow(c->script.framesSentPerSecond);
    s.framesRcved = grow(c->script.framesReceivedPerSecond);
    return 0;
}

}  // namespace corvane
