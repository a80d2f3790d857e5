// Identification of the running operating system, as sent in error reports to the center.
#pragma once

#include <string>
#include <string_view>

namespace corvane {

// Kind codes of the Windows classification; 0 is "unknown Windows version".
enum OsKindCode : int {
    OS_UNKNOWN = 0,
    OS_WIN95 = 1,
    OS_WIN95_SP1 = 2,
    OS_WIN95_OSR2 = 3,
    OS_WIN98 = 4,
    OS_WIN98_SP1 = 5,
    OS_WIN98_SE = 6,
    OS_WINME = 7,
    OS_WINNT351 = 101,
    OS_WINNT4 = 102,
    OS_WIN2000 = 103,
    OS_WINXP = 104,
    OS_WIN2003 = 105,
    OS_WINCE = 201,
};

// Classifies a Windows version (platform id 1: 9x family, 2: NT, 3: CE); only the low 16
// bits of `build` count.
int ClassifyWindowsVersion(unsigned platformId, unsigned major, unsigned minor, unsigned build);
// The name of a kind code; "unknown Windows version" for 0 and any code not in the table.
std::string OsKindName(int code);

// The process-wide record of the running system, filled once on first use (thread-safe).
// On Linux: platform id 0 (none of the Windows families), major/minor from the kernel release,
// `build` = kernel major × 100 + kernel minor (6.1.0-18 → 601), the service-pack text is the
// kernel release (uname -r) and the name is PRETTY_NAME of os-release.
struct OsVersionRecord {
    unsigned majorVersion = 0;
    unsigned minorVersion = 0;
    unsigned buildNumber = 0;
    unsigned platformId = 0;
    std::string servicePack;
    std::string name;
};
const OsVersionRecord& CurrentOsRecord();

// What the error report sends: the system's name, service-pack text and build (low 16 bits).
std::string OsName();
std::string OsServicePack();
unsigned OsBuildNumber();

// PRETTY_NAME of an os-release text (quotes and backslash escapes removed); empty if absent.
std::string ParseOsReleasePrettyName(std::string_view osRelease);
// The build number for a kernel release text ("6.1.0-18-amd64" → 601); 0 when unreadable.
unsigned KernelBuildNumber(std::string_view release);

}  // namespace corvane
