// The one object through which the program dials, watches and ends its VPN connection.
// Every dial step, a hang-up and a dropped connection are posted to `targetWindow` as
// RasConnectorMessage (wParam = state, lParam = error code); the connector never shows
// anything itself. Failures of the remote-access service are thrown as ExRasException.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/MessageTarget.h"
#include "base/Messages.h"
#include "dialer/ExRasException.h"
#include "dialer/RasEntry.h"
#include "dialer/RasTypes.h"
#include "dialer/RemoteAccess.h"

namespace corvane {

class RasConnector {
public:
    explicit RasConnector(RemoteAccess& remoteAccess);
    virtual ~RasConnector();
    RasConnector(const RasConnector&) = delete;
    RasConnector& operator=(const RasConnector&) = delete;

    // Starts dialing `phoneNumber` (host name or dotted address) with the credentials;
    // returns true once the service accepted the dial. Throws std::invalid_argument for a
    // missing argument, ExRasException or std::runtime_error when a step fails.
    bool connect(MessageTarget* target, const std::string& username, const std::string& password,
                 const std::string& phoneNumber, bool useRoutingTable,
                 const std::string& entryName = {});

    // Hangs the own connection up on a worker thread; STATE_HUNG_UP reports the end.
    void disconnect();

    // Hangs `conn` up (the own connection when 0) and waits, at most about six seconds,
    // until the service reports it disconnected.
    void hangUp(RasConnHandle conn = 0);

    // Hangs up every established L2TP VPN connection of the computer, whoever made it.
    void hangUpStaleConnections();

    // Ends the disconnection watcher, if one exists; a stopped watcher posts nothing.
    void stopWatch();

    // The tunnel's client and server addresses in network byte order; their dotted forms
    // stay in clientAddress and serverAddress. Throws without a connection or on failure.
    bool getProjectionInfo(std::uint32_t& client, std::uint32_t& server);

    static std::optional<std::string> stateText(int state);
    static int stateProgress(int state);

    RemoteAccess& remoteAccess() { return service; }
    const RasEntry& entry() const { return rasEntry; }

    // Writable by others: the receiver of RasConnectorMessage.
    std::atomic<MessageTarget*> targetWindow{nullptr};
    // Read-only for others.
    std::atomic<RasConnHandle> _rasConn{0};
    std::string clientAddress;
    std::string serverAddress;
    std::string dialedNumber;
    std::atomic<int> lastState{RasState::Interactive};
    std::atomic<std::int64_t> connectTime{0};

private:
    // The link from the service's callback to this connector; cut at destruction.
    struct CallbackSlot {
        std::mutex mutex;
        RasConnector* owner = nullptr;
        std::atomic<std::uint64_t> dialGeneration{0};
    };

    struct HangUpWorker {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };

    void onDialEvent(unsigned message, RasConnHandle conn, int state, std::uint32_t error);
    void postEvent(std::uintptr_t wParam, std::intptr_t lParam);
    void startWatch(RasConnHandle conn);
    void watchDisconnection(RasConnHandle conn, const std::shared_ptr<RasWatchEvent>& event);
    // Waits while `status` is not Disconnected, re-reading it, for more than 5 whole
    // seconds at most; ends early when `abandon` is closed.
    void waitForEndOfConnection(RasConnHandle conn, RasConnStatus& status,
                                const RasWatchEvent* abandon);
    // Ends the own connection `conn` once: clears _rasConn, restores the entry, posts
    // `state`, clears targetWindow. False when someone else already ended it.
    bool finishOwnConnection(RasConnHandle conn, int state);
    void reapHangUpWorkers(bool all);

    RemoteAccess& service;
    RasEntry rasEntry;
    std::mutex entryMutex;  // the watcher, a hang-up worker and connect may meet on the entry
    std::shared_ptr<CallbackSlot> slot;

    std::mutex watchMutex;
    std::shared_ptr<RasWatchEvent> watchEvent;
    std::thread watchThread;

    std::mutex workersMutex;
    std::vector<HangUpWorker> hangUpWorkers;
};

}  // namespace corvane
