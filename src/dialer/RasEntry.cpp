/*
 * Builds, changes and undoes the phone-book entry that a dial uses. RasEntry keeps the record
 * being built, the entry's name and whether it created the entry; after setUseRoutingTable it also
 * keeps a copy of the record from before the change. prepare comes first. initCorvaneNetEntry
 * writes a new entry and marks it created, while loadEntry reads an existing one. restore undoes
 * this: a created entry is deleted, a loaded one is written back from the backup, and the name is
 * cleared so that a second restore does nothing.
 */
#include "dialer/RasEntry.h"

#include <new>
#include <stdexcept>
#include <vector>

#include "dialer/ExRasException.h"
#include "dialer/RemoteAccess.h"

namespace corvane {

namespace {

constexpr char kEntryName[] = "corvane";

std::string truncated(const std::string& text, std::size_t limit) {
    return text.size() > limit ? text.substr(0, limit) : text;
}

}  // namespace

// Fills the fields in steps by version. With kEntryPlatformVersion 0x0A00 all three version blocks
// apply; with 0x401 only the first applies, and type, vpnStrategy and the 0x501 fields stay zero.
void fillCorvaneNetEntryRecord(RasEntryRecord& r, const std::string& phoneNumber,
                               const std::string& deviceName, unsigned version) {
    r.options = RasEntryOption::RemoteDefaultGateway | RasEntryOption::SwCompression |
                RasEntryOption::RequirePap | RasEntryOption::Custom |
                RasEntryOption::PreviewUserPw | RasEntryOption::ShowDialingProgress;
    r.countryId = 82;
    r.countryCode = 82;
    // Text longer than the record's limits is cut rather than rejected.
    r.localPhoneNumber = truncated(phoneNumber, RAS_MaxPhoneNumber);
    r.netProtocols = 4;     // IP only
    r.framingProtocol = 1;  // PPP
    r.deviceType = "vpn";
    r.deviceName = truncated(deviceName, RAS_MaxDeviceName);
    if (version >= 0x401) {
        r.subEntries = 0;
        r.dialMode = 2;
        r.dialExtraPercent = 100;
        r.dialExtraSampleSeconds = 120;
        r.hangUpExtraPercent = 10;
        r.hangUpExtraSampleSeconds = 120;
        r.idleDisconnectSeconds = 0;
    }
    if (version >= 0x500) {
        r.type = 2;            // VPN
        r.encryptionType = 3;  // optional
        r.customAuthKey = 0;
        r.vpnStrategy = 3;     // L2TP only
    }
    if (version >= 0x501) {
        r.options2 = RasEntryOption2::DontNegotiateMultilink | RasEntryOption2::DisableNbtOverIP;
        r.options3 = 0;
        r.tcpWindowSize = 0;
        r.redialCount = 3;
        r.redialPause = 5;
    }
}

// The record size is asked of the service once and written into every prepared record.
RasEntry::RasEntry(RemoteAccess& remoteAccess)
    : remoteAccess(remoteAccess), entrySize(remoteAccess.entryRecordSize()) {}

RasEntry::~RasEntry() { release(); }

void RasEntry::release() {
    backupBuffer.reset();
    entryBuffer.reset();
    entryName.clear();
}

void RasEntry::prepare() {
    // An entry still in use from an earlier dial is undone before the buffer is reused.
    if (!entryName.empty()) restore();
    if (!entryBuffer) {
        try {
            entryBuffer = std::make_unique<RasEntryRecord>();
        } catch (const std::bad_alloc&) {
            throw std::runtime_error("MEMORY ALLOC FAILED");
        }
    }
    // Dropping the backup lets a later setUseRoutingTable copy this new record rather than an
    // older one.
    backupBuffer.reset();
    *entryBuffer = RasEntryRecord{};
    entryBuffer->size = entrySize;
}

void RasEntry::getVpnDeviceName(std::string& deviceName) {
    std::vector<RasDeviceInfo> devices;
    try {
        devices.reserve(1);
    } catch (const std::bad_alloc&) {
        throw std::runtime_error("not enough memory");
    }
    if (std::uint32_t code = remoteAccess.enumDevices(devices)) {
        throw ExRasException("RasEnumDevices in RasEntry::getVpnDeviceName", STATE_ENTRY_ERROR, code, &remoteAccess);
    }
    // The first device whose type is exactly vpn and whose name contains L2TP is taken; with no
    // such device, deviceName is left as the caller passed it.
    for (const RasDeviceInfo& device : devices) {
        if (device.deviceType == "vpn" && device.deviceName.find("L2TP") != std::string::npos) {
            deviceName = device.deviceName;
            return;
        }
    }
}

void RasEntry::initCorvaneNetEntry(const std::string& phoneNumber) {
    if (!entryBuffer) prepare();
    std::string deviceName;
    getVpnDeviceName(deviceName);
    fillCorvaneNetEntryRecord(*entryBuffer, phoneNumber, deviceName, kEntryPlatformVersion);

    entryName = kEntryName;
    if (std::uint32_t code = remoteAccess.setEntryProperties(entryName, *entryBuffer)) {
        throw ExRasException("on RasSetEntryProperties in RasEntry::initCorvaneNetEntry",
                             STATE_ENTRY_ERROR, code, &remoteAccess);
    }
    // created becomes true only after the service has stored the entry.
    created = true;
    // Read back so that the record holds what the service stored; connect takes localPhoneNumber
    // from it.
    if (std::uint32_t code = remoteAccess.getEntryProperties(entryName, *entryBuffer)) {
        throw ExRasException("on RasGetEntryProperties in RasEntry::initCorvaneNetEntry",
                             STATE_ENTRY_ERROR, code, &remoteAccess);
    }
}

void RasEntry::loadEntry(const std::string& name) {
    if (!entryBuffer) prepare();
    entryBuffer->size = entrySize;
    if (std::uint32_t code = remoteAccess.getEntryProperties(name, *entryBuffer)) {
        throw ExRasException("on RasGetEntryProperties in RasEntry::initCorvaneNetEntry",
                             STATE_ENTRY_ERROR, code, &remoteAccess);
    }
    // The name is kept only after a successful read, and created is false, so restore never
    // deletes an entry this object did not make.
    entryName = name;
    created = false;
}

void RasEntry::backup() {
    // Only the first backup counts: a second call keeps the record from before the first change.
    if (backupBuffer) return;
    try {
        backupBuffer = std::make_unique<RasEntryRecord>(entryBuffer ? *entryBuffer : RasEntryRecord{});
    } catch (const std::bad_alloc&) {
        throw std::runtime_error("MEMORY ALLOC FAILED for backup data");
    }
}

void RasEntry::setUseRoutingTable(bool useRoutingTable) {
    backup();
    if (!entryBuffer) prepare();
    if (useRoutingTable) {
        // Routing-table use clears the remote-default-gateway bit and false sets it; either way
        // the record is written to the service at once.
        entryBuffer->options &= ~RasEntryOption::RemoteDefaultGateway;
    } else {
        entryBuffer->options |= RasEntryOption::RemoteDefaultGateway;
    }
    if (std::uint32_t code = remoteAccess.setEntryProperties(entryName, *entryBuffer)) {
        throw ExRasException("on RasSetEntryProperties in RasEntry::setUseRoutingTable",
                             STATE_ENTRY_ERROR, code, &remoteAccess);
    }
}

void RasEntry::restore() {
    if (entryName.empty()) return;  // nothing in use: a removed entry stays removed
    if (created) {
        // The return codes of the delete and the write-back are not checked.
        remoteAccess.deleteEntry(entryName);
    } else if (backupBuffer) {
        remoteAccess.setEntryProperties(entryName, *backupBuffer);
    }
    entryName.clear();
}

}  // namespace corvane
