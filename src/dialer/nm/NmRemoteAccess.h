// The remote-access service on NetworkManager. The phone-book entry is an in-memory L2TP VPN
// profile (never written to disk, visible to the user running the program only); dialing
// activates it, with the password handed over by a secret agent of this process. libnm runs on a thread of its own with its own GLib main
// context (the dial-notification thread); every call from other threads is carried over to
// it and waited for with a generous time limit. This header includes no GLib, so Qt code
// may include it.
#pragma once

#include <memory>

#include "dialer/RemoteAccess.h"

namespace corvane {

class NmRemoteAccess : public RemoteAccess {
public:
    NmRemoteAccess();
    ~NmRemoteAccess() override;
    NmRemoteAccess(const NmRemoteAccess&) = delete;
    NmRemoteAccess& operator=(const NmRemoteAccess&) = delete;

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

    struct Impl;

private:
    std::unique_ptr<Impl> impl;
};

}  // namespace corvane
