// The remote-access vocabulary shared by the dialer and every RemoteAccess implementation:
// connection states, pseudo-states, error codes, and the records exchanged with the service.
// The numbers are the classic remote-access ones; the wizard's pages react to them.
#pragma once

#include <cstdint>
#include <string>

namespace corvane {

// A connection handle; 0 means none.
using RasConnHandle = std::uint64_t;

// Connection states reported while dialing (0…23), the interactive states (0x1000…0x1003)
// and the two final states.
namespace RasState {
inline constexpr int OpenPort = 0;
inline constexpr int PortOpened = 1;
inline constexpr int ConnectDevice = 2;
inline constexpr int DeviceConnected = 3;
inline constexpr int AllDevicesConnected = 4;
inline constexpr int Authenticate = 5;
inline constexpr int AuthNotify = 6;
inline constexpr int AuthRetry = 7;
inline constexpr int AuthCallback = 8;
inline constexpr int AuthChangePassword = 9;
inline constexpr int AuthProject = 10;
inline constexpr int AuthLinkSpeed = 11;
inline constexpr int AuthAck = 12;
inline constexpr int ReAuthenticate = 13;
inline constexpr int Authenticated = 14;
inline constexpr int PrepareForCallback = 15;
inline constexpr int WaitForModemReset = 16;
inline constexpr int WaitForCallback = 17;
inline constexpr int Projected = 18;
inline constexpr int StartAuthentication = 19;
inline constexpr int CallbackComplete = 20;
inline constexpr int LogonNetwork = 21;
inline constexpr int SubEntryConnected = 22;
inline constexpr int SubEntryDisconnected = 23;
inline constexpr int Interactive = 0x1000;
inline constexpr int RetryAuthentication = 0x1001;
inline constexpr int CallbackSetByCaller = 0x1002;
inline constexpr int PasswordExpired = 0x1003;
inline constexpr int Connected = 0x2000;
inline constexpr int Disconnected = 0x2001;
}  // namespace RasState

// The dialer's own pseudo-states.
inline constexpr int STATE_HUNG_UP = 0x3000;
inline constexpr int STATE_ENTRY_ERROR = 0x3001;  // carried by entry exceptions, never posted
inline constexpr int STATE_CONNECTION_LOST = 0x3002;

// The message value with which the service calls the dial callback for a dial step.
inline constexpr unsigned WM_RASDIALEVENT = 0xCCCD;

// Error codes a RemoteAccess implementation returns (0 = success).
namespace RasError {
inline constexpr std::uint32_t Success = 0;
inline constexpr std::uint32_t InvalidHandle = 6;
inline constexpr std::uint32_t InvalidParameter = 87;
inline constexpr std::uint32_t BufferTooSmall = 603;
inline constexpr std::uint32_t CannotFindPhonebookEntry = 623;
inline constexpr std::uint32_t PortDisconnected = 629;
inline constexpr std::uint32_t UserDisconnection = 631;
inline constexpr std::uint32_t Disconnection = 668;
inline constexpr std::uint32_t NoAnswer = 678;
inline constexpr std::uint32_t AuthenticationFailure = 691;
inline constexpr std::uint32_t InteractiveMode = 703;  // the service needed information it did not get
inline constexpr std::uint32_t CannotInitialize = 711;  // the service (or its plugin) cannot start
inline constexpr std::uint32_t PppNoProtocolsConfigured = 720;
inline constexpr std::uint32_t ProjectionNotComplete = 730;
inline constexpr std::uint32_t Unreachable = 769;  // no network to reach the server through
inline constexpr std::uint32_t CannotWritePhonebook = 624;  // an entry could not be stored
}  // namespace RasError

// Entry option bits (first options word).
namespace RasEntryOption {
inline constexpr std::uint32_t IpHeaderCompression = 0x8;
inline constexpr std::uint32_t RemoteDefaultGateway = 0x10;
inline constexpr std::uint32_t SwCompression = 0x200;
inline constexpr std::uint32_t RequirePap = 0x40000;
inline constexpr std::uint32_t Custom = 0x100000;
inline constexpr std::uint32_t PreviewUserPw = 0x1000000;
inline constexpr std::uint32_t ShowDialingProgress = 0x4000000;
}  // namespace RasEntryOption

// Second options word.
namespace RasEntryOption2 {
inline constexpr std::uint32_t DontNegotiateMultilink = 0x4;
inline constexpr std::uint32_t DisableNbtOverIP = 0x40;
}  // namespace RasEntryOption2

// Text limits of the entry and dial records (characters, without the terminator).
inline constexpr std::size_t RAS_MaxPhoneNumber = 128;
inline constexpr std::size_t RAS_MaxDeviceName = 128;
inline constexpr std::size_t RAS_MaxEntryName = 256;
inline constexpr std::size_t UNLEN = 256;
inline constexpr std::size_t PWLEN = 256;

// The phone-book entry record, field by field in the service's order.
struct RasEntryRecord {
    std::uint32_t size = 0;
    std::uint32_t options = 0;
    std::uint32_t countryId = 0;
    std::uint32_t countryCode = 0;
    std::string areaCode;
    std::string localPhoneNumber;
    std::uint32_t alternateOffset = 0;
    std::uint32_t ipAddress = 0;
    std::uint32_t dnsAddress = 0;
    std::uint32_t dnsAltAddress = 0;
    std::uint32_t winsAddress = 0;
    std::uint32_t winsAltAddress = 0;
    std::uint32_t frameSize = 0;
    std::uint32_t netProtocols = 0;
    std::uint32_t framingProtocol = 0;
    std::string script;
    std::string autodialDll;
    std::string autodialFunc;
    std::string deviceType;
    std::string deviceName;
    std::string x25PadType;
    std::string x25Address;
    std::string x25Facilities;
    std::string x25UserData;
    std::uint32_t channels = 0;
    std::uint32_t reserved1 = 0;
    std::uint32_t reserved2 = 0;
    // version 0x401
    std::uint32_t subEntries = 0;
    std::uint32_t dialMode = 0;
    std::uint32_t dialExtraPercent = 0;
    std::uint32_t dialExtraSampleSeconds = 0;
    std::uint32_t hangUpExtraPercent = 0;
    std::uint32_t hangUpExtraSampleSeconds = 0;
    std::uint32_t idleDisconnectSeconds = 0;
    // version 0x500
    std::uint32_t type = 0;
    std::uint32_t encryptionType = 0;
    std::uint32_t customAuthKey = 0;
    std::uint8_t guidId[16] = {};
    std::string customDialDll;
    std::uint32_t vpnStrategy = 0;
    // version 0x501
    std::uint32_t options2 = 0;
    std::uint32_t options3 = 0;
    std::string dnsSuffix;
    std::uint32_t tcpWindowSize = 0;
    std::string prerequisitePbk;
    std::string prerequisiteEntry;
    std::uint32_t redialCount = 0;
    std::uint32_t redialPause = 0;

    bool operator==(const RasEntryRecord&) const = default;
};

// One remote-access device.
struct RasDeviceInfo {
    std::string deviceType;
    std::string deviceName;
};

// What a dial needs: the entry and the credentials.
struct RasDialParams {
    std::string entryName;
    std::string phoneNumber;
    std::string callbackNumber;
    std::string userName;
    std::string password;
    std::string domain;
};

// The status of one connection.
struct RasConnStatus {
    int state = 0;
    std::uint32_t error = 0;
    std::string deviceType;
    std::string deviceName;
};

// One active connection as enumerated.
struct RasConnInfo {
    RasConnHandle handle = 0;
    std::string entryName;
    std::string deviceType;
    std::string deviceName;
};

// The IP projection: the tunnel's two ends in dotted form.
struct RasIpProjection {
    std::uint32_t error = 0;
    std::string ipAddress;        // this computer's end
    std::string serverIpAddress;  // the server's end
};

// Connection statistics (counts as the service gives them, duration in milliseconds).
struct RasStatistics {
    std::uint32_t bytesXmited = 0;
    std::uint32_t bytesRcved = 0;
    std::uint32_t framesXmited = 0;
    std::uint32_t framesRcved = 0;
    std::uint32_t connectDuration = 0;
};

}  // namespace corvane
