// The VPN phone-book entry "corvane": built before each dial, switched between full tunnel
// and routing-table use, and removed (or put back) when the connection ends.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "dialer/RasTypes.h"

namespace corvane {

class RemoteAccess;

// The platform version whose entry fields this program writes: major × 256 + minor. Linux
// services take the newest form of the record.
inline constexpr unsigned kEntryPlatformVersion = 0x0A00;

// Fills a zeroed record with the corvane entry for `phoneNumber` on `deviceName`; the fields
// that a platform `version` does not know stay zero.
void fillCorvaneNetEntryRecord(RasEntryRecord& record, const std::string& phoneNumber,
                               const std::string& deviceName, unsigned version);

class RasEntry {
public:
    explicit RasEntry(RemoteAccess& remoteAccess);
    ~RasEntry();
    RasEntry(const RasEntry&) = delete;
    RasEntry& operator=(const RasEntry&) = delete;

    void prepare();
    void initCorvaneNetEntry(const std::string& phoneNumber);
    void loadEntry(const std::string& name);
    void setUseRoutingTable(bool useRoutingTable);
    void getVpnDeviceName(std::string& deviceName);
    void backup();
    void restore();
    void release();

    // The record being built (null before the first prepare).
    const RasEntryRecord* record() const { return entryBuffer.get(); }
    const std::string& name() const { return entryName; }
    bool isCreated() const { return created; }

private:
    RemoteAccess& remoteAccess;
    std::unique_ptr<RasEntryRecord> entryBuffer;
    std::unique_ptr<RasEntryRecord> backupBuffer;
    std::uint32_t entrySize;
    std::string entryName;
    bool created = false;
};

}  // namespace corvane
