// The remote-access service as the dialer uses it: phone-book entries, devices, dialing with
// progress callbacks, connection status, disconnection notification, hang-up, projection,
// statistics and error texts. Every operation returns 0 or a remote-access error code
// (RasTypes.h); none throws. Implementations: NetworkManager (dialer/nm) and a simulation.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dialer/RasTypes.h"
#include "dialer/RasWatchEvent.h"

namespace corvane {

class RemoteAccess {
public:
    // Called on the service's own notification thread for every dial step:
    // (WM_RASDIALEVENT, the dialed connection, state, error). It must not block for long.
    using DialCallback =
        std::function<void(unsigned message, RasConnHandle handle, int state, std::uint32_t error)>;

    virtual ~RemoteAccess() = default;

    // The installed remote-access devices.
    virtual std::uint32_t enumDevices(std::vector<RasDeviceInfo>& devices) = 0;

    // Size of an entry record, asked once by each entry object.
    virtual std::uint32_t entryRecordSize() { return sizeof(RasEntryRecord); }

    // Creates or overwrites the entry `name`.
    virtual std::uint32_t setEntryProperties(const std::string& name, const RasEntryRecord& entry) = 0;
    // Reads the entry `name` as the service stores it.
    virtual std::uint32_t getEntryProperties(const std::string& name, RasEntryRecord& entry) = 0;
    virtual std::uint32_t deleteEntry(const std::string& name) = 0;
    // Fills the dial parameters the service keeps for params.entryName.
    virtual std::uint32_t getEntryDialParams(RasDialParams& params) = 0;

    // Starts dialing; on success `handle` is set and progress arrives through `callback`.
    virtual std::uint32_t dial(const RasDialParams& params, DialCallback callback,
                               RasConnHandle& handle) = 0;
    virtual std::uint32_t getConnectStatus(RasConnHandle handle, RasConnStatus& status) = 0;
    // Asks the connection to end; returns without waiting for it.
    virtual std::uint32_t hangUp(RasConnHandle handle) = 0;
    // Every active connection (whoever made it).
    virtual std::uint32_t enumConnections(std::vector<RasConnInfo>& connections) = 0;
    // Sets `event` once the connection ends (at once when it has already ended).
    virtual std::uint32_t connectionNotification(RasConnHandle handle,
                                                 std::shared_ptr<RasWatchEvent> event) = 0;
    virtual std::uint32_t getProjectionInfo(RasConnHandle handle, RasIpProjection& projection) = 0;
    virtual std::uint32_t getConnectionStatistics(RasConnHandle handle, RasStatistics& statistics) = 0;

    // The service's own text for `code`, when it has one.
    virtual std::optional<std::string> errorString(std::uint32_t code);
};

}  // namespace corvane
