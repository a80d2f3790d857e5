// A remote-access service that dials nothing: each dial walks a script of states on its own
// thread, with delays, an optional failure at any state, an optional drop after a while and
// counters that grow with the connection's age. The wizard's tests and the demo dial with it.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "dialer/RemoteAccess.h"

namespace corvane {

// How one dial goes.
struct SimulatedDial {
    // The states reported in order; the usual L2TP road by default.
    std::vector<int> states = defaultStates();
    // Pause before each state.
    std::chrono::milliseconds stepDelay{20};
    // When set, the dial reports this state with failCode and goes no further.
    int failAtState = -1;
    std::uint32_t failCode = 0;
    // When non-zero, dial() itself refuses with this code.
    std::uint32_t dialRefusedCode = 0;
    // When set, the established connection ends by itself this long after Connected.
    std::optional<std::chrono::milliseconds> dropAfter;
    // The tunnel's two ends.
    std::string clientAddress = "100.64.0.2";
    std::string serverAddress = "100.64.0.1";
    // The message value the service calls back with (anything else is not a dial step).
    unsigned callbackMessage = WM_RASDIALEVENT;
    // False: after a hang-up the connection keeps reporting Connected.
    bool hangUpCompletes = true;
    // Counter growth per second of connection.
    std::uint32_t bytesSentPerSecond = 2048;
    std::uint32_t bytesReceivedPerSecond = 8192;
    std::uint32_t framesSentPerSecond = 16;
    std::uint32_t framesReceivedPerSecond = 48;

    static std::vector<int> defaultStates();

    // Ready-made scripts.
    static SimulatedDial success() { return {}; }
    static SimulatedDial failingAt(int state, std::uint32_t code) {
        SimulatedDial d;
        d.failAtState = state;
        d.failCode = code;
        return d;
    }
    static SimulatedDial droppingAfter(std::chrono::milliseconds after) {
        SimulatedDial d;
        d.dropAfter = after;
        return d;
    }
};

class SimulatedRemoteAccess : public RemoteAccess {
public:
    // Operations whose failure a test can force.
    enum class Operation {
        EnumDevices, SetEntryProperties, GetEntryProperties, GetEntryDialParams,
        GetProjectionInfo, GetConnectionStatistics, ConnectionNotification, EnumConnections,
    };

    SimulatedRemoteAccess();
    ~SimulatedRemoteAccess() override;

    // Chooses the script of a dial from what was dialed (user name, number); nothing
    // leaves the choice to the queue and the default.
    using DialChooser = std::function<std::optional<SimulatedDial>(const RasDialParams& params)>;

    // Scripting. Dials take queued scripts first, then the chooser's, then the default one.
    void setDialChooser(DialChooser chooser);
    void setDefaultDial(SimulatedDial dial);
    void queueDial(SimulatedDial dial);
    void setDevices(std::vector<RasDeviceInfo> devices);
    void failOperation(Operation operation, std::uint32_t code);  // 0 clears
    // The service's own text for `code` (errorString); an empty text removes it.
    void setErrorString(std::uint32_t code, std::string text);
    // A connection of another program, in `state`.
    RasConnHandle addForeignConnection(const std::string& deviceType, const std::string& deviceName,
                                       int state = RasState::Connected);
    // Ends a connection as if the server had dropped it.
    void dropConnection(RasConnHandle handle);

    // Inspection.
    bool hasEntry(const std::string& name) const;
    std::optional<RasEntryRecord> storedEntry(const std::string& name) const;
    int setEntryCalls() const;
    int dialCount() const;
    std::optional<RasDialParams> lastDialParams() const;
    int hangUpCalls(RasConnHandle handle) const;
    bool isActive(RasConnHandle handle) const;

    // RemoteAccess
    std::uint32_t enumDevices(std::vector<RasDeviceInfo>& devices) override;
    std::uint32_t setEntryProperties(const std::string& name, const RasEntryRecord& entry) override;
    std::uint32_t getEntryProperties(const std::string& name, RasEntryRecord& entry) override;
    std::uint32_t deleteEntry(const std::string& name) override;
    std::uint32_t getEntryDialParams(RasDialParams& params) override;
    std::uint32_t dial(const RasDialParams& params, DialCallback callback, RasConnHandle& handle) override;
    std::uint32_t getConnectStatus(RasConnHandle handle, RasConnStatus& status) override;
    std::uint32_t hangUp(RasConnHandle handle) override;
    std::uint32_t enumConnections(std::vector<RasConnInfo>& connections) override;
    std::uint32_t connectionNotification(RasConnHandle handle,
                                         std::shared_ptr<RasWatchEvent> event) override;
    std::uint32_t getProjectionInfo(RasConnHandle handle, RasIpProjection& projection) override;
    std::uint32_t getConnectionStatistics(RasConnHandle handle, RasStatistics& statistics) override;
    std::optional<std::string> errorString(std::uint32_t code) override;

private:
    struct Connection {
        RasConnHandle handle = 0;
        std::string entryName;
        std::string deviceType;
        std::string deviceName;
        SimulatedDial script;
        int state = RasState::OpenPort;
        std::uint32_t error = 0;
        bool ended = false;          // the service forgot it: status fails
        bool hangUpRequested = false;
        int hangUps = 0;
        std::chrono::steady_clock::time_point connectedAt{};
        bool connected = false;
        std::vector<std::shared_ptr<RasWatchEvent>> watchers;
    };

    void runDial(std::shared_ptr<Connection> connection, DialCallback callback);
    // Waits `delay` unless the connection is hung up or the service shuts down; true when
    // the full delay passed.
    bool pause(std::unique_lock<std::mutex>& lock, const Connection& connection,
               std::chrono::milliseconds delay);
    void endConnection(Connection& connection);  // with mutex held
    std::uint32_t forcedFailure(Operation operation) const;  // with mutex held
    Connection* find(RasConnHandle handle);               // with mutex held

    mutable std::mutex mutex;
    std::condition_variable changed;
    bool shuttingDown = false;
    SimulatedDial defaultDial;
    std::deque<SimulatedDial> queuedDials;
    DialChooser chooser;
    std::vector<RasDeviceInfo> devices;
    std::map<Operation, std::uint32_t> failures;
    std::map<std::uint32_t, std::string> errorStrings;
    std::map<std::string, RasEntryRecord> entries;
    std::map<RasConnHandle, std::shared_ptr<Connection>> connections;
    struct DialThread {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    std::vector<DialThread> dialThreads;
    RasConnHandle nextHandle = 0x1001;
    int dials = 0;
    int entryWrites = 0;
    std::optional<RasDialParams> lastParams;
};

}  // namespace corvane
