/*
 * Identifies the running system for error reports. ClassifyWindowsVersion and OsKindName map
 * Windows version numbers to kind codes and names. On Linux, readRecord fills a record from uname
 * and the first os-release file with a non-empty PRETTY_NAME, and CurrentOsRecord builds it once
 * under std::call_once. OsName, OsServicePack and OsBuildNumber read that cached record.
 */
#include "system/OsInfo.h"

#include <sys/utsname.h>

#include <charconv>
#include <fstream>
#include <mutex>
#include <sstream>

namespace corvane {

int ClassifyWindowsVersion(unsigned platformId, unsigned major, unsigned minor, unsigned build) {
    const unsigned b = build & 0xFFFFu;
    switch (platformId) {
    case 1:  // Windows 95, 98, ME
        if (major != 4) return OS_UNKNOWN;
        if (minor < 10) {
            if (b == 950) return OS_WIN95;
            if (b >= 951 && b <= 1080) return OS_WIN95_SP1;
            if (b > 1080) return OS_WIN95_OSR2;
            return OS_UNKNOWN;
        }
        // E.g. platform 1, version 4.10 with build 2222 is past 2183 and classifies as
        // OS_WIN98_SE; 4.10 with build 1500 is below 1998 and stays unknown.
        if (minor == 10) {
            if (b == 1998) return OS_WIN98;
            if (b >= 1999 && b <= 2182) return OS_WIN98_SP1;
            if (b >= 2183) return OS_WIN98_SE;
            return OS_UNKNOWN;
        }
        if (minor == 90) return OS_WINME;
        return OS_UNKNOWN;
    case 2:  // NT family
        if (major == 3 && minor == 51) return OS_WINNT351;
        if (major == 4 && minor == 0) return OS_WINNT4;
        if (major == 5 && minor == 0) return OS_WIN2000;
        if (major == 5 && minor == 1) return OS_WINXP;
        if (major == 5 && minor == 2) return OS_WIN2003;
        return OS_UNKNOWN;
    case 3:
        return OS_WINCE;
    default:
        return OS_UNKNOWN;
    }
}

std::string OsKindName(int code) {
    switch (code) {
    case OS_WIN95: return "Windows 95";
    case OS_WIN95_SP1: return "Windows 95 SP1";
    case OS_WIN95_OSR2: return "Windows 95 OSR2";
    case OS_WIN98: return "Windows 98";
    case OS_WIN98_SP1: return "Windows 98 SP1";
    case OS_WIN98_SE: return "Windows 98 SE";
    case OS_WINME: return "Windows ME";
    case OS_WINNT351: return "Windows NT 3.51";
    case OS_WINNT4: return "Windows NT 4";
    case OS_WIN2000: return "Windows 2000";
    case OS_WINXP: return "Windows XP";
    case OS_WIN2003: return "Windows Server 2003";
    case OS_WINCE: return "Windows CE";
    default: return "unknown Windows version";
    }
}

std::string ParseOsReleasePrettyName(std::string_view osRelease) {
    std::string result;
    bool found = false;
    std::istringstream lines{std::string(osRelease)};
    for (std::string line; std::getline(lines, line);) {
        constexpr std::string_view key = "PRETTY_NAME=";
        // The key must start the line, so an indented or commented line is skipped.
        if (line.compare(0, key.size(), key) != 0) continue;
        std::string_view value(line);
        value.remove_prefix(key.size());
        while (!value.empty() && (value.back() == '\r' || value.back() == ' ')) value.remove_suffix(1);
        // Shell-style value: optionally quoted, backslash escapes inside double quotes.
        std::string text;
        char quote = 0;
        // Only a leading quote opens quoting, and a closing one is dropped only if it matches:
        // 'Debian' gives Debian.
        if (!value.empty() && (value.front() == '"' || value.front() == '\'')) {
            quote = value.front();
            value.remove_prefix(1);
            if (!value.empty() && value.back() == quote) value.remove_suffix(1);
        }
        for (size_t i = 0; i < value.size(); ++i) {
            // A backslash takes the next character literally unless single-quoted, so "A \"B\""
            // becomes A "B"; a trailing lone backslash is kept.
            if (value[i] == '\\' && quote != '\'' && i + 1 < value.size()) ++i;
            text += value[i];
        }
        result = std::move(text);  // the last assignment wins, as in a shell
        found = true;
    }
    return found ? result : std::string();
}

unsigned KernelBuildNumber(std::string_view release) {
    unsigned major = 0, minor = 0;
    const char* end = release.data() + release.size();
    auto [p, ec] = std::from_chars(release.data(), end, major);
    // E.g. "6.1.0-18-amd64" gives 6 and 1, so 601; "6" alone has no dot and gives 0.
    if (ec != std::errc() || p == end || *p != '.') return 0;
    auto [q, ec2] = std::from_chars(p + 1, end, minor);
    if (ec2 != std::errc() || q == p + 1) return 0;
    // The mask keeps the result in 16 bits: a major of 700 would give 70000, stored as 4464.
    return (major * 100 + minor) & 0xFFFFu;
}

namespace {

std::string readFile(const char* path) {
    std::ifstream in(path);
    if (!in) return {};
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

OsVersionRecord readRecord() {
    OsVersionRecord record;
    struct utsname names {};
    if (uname(&names) == 0) {
        // servicePack keeps the whole release text, while major and minor take its leading
        // numbers; a minor that does not parse stays 0.
        record.servicePack = names.release;
        std::string_view release(names.release);
        const char* end = release.data() + release.size();
        auto [p, ec] = std::from_chars(release.data(), end, record.majorVersion);
        if (ec == std::errc() && p != end && *p == '.') std::from_chars(p + 1, end, record.minorVersion);
        record.buildNumber = KernelBuildNumber(release);
        record.name = names.sysname;  // "Linux" when os-release says nothing
    }
    // The /etc file is read first; a missing file, or one without a non-empty PRETTY_NAME, falls
    // through to the next, and if both fail the uname name stays.
    for (const char* path : {"/etc/os-release", "/usr/lib/os-release"}) {
        std::string pretty = ParseOsReleasePrettyName(readFile(path));
        if (!pretty.empty()) {
            record.name = std::move(pretty);
            break;
        }
    }
    return record;
}

}  // namespace

const OsVersionRecord& CurrentOsRecord() {
    // call_once makes concurrent first callers wait for a single readRecord; later calls return
    // the same record.
    static std::once_flag filled;
    static OsVersionRecord record;
    std::call_once(filled, [] { record = readRecord(); });
    return record;
}

std::string OsName() {
    const auto& record = CurrentOsRecord();
    // An empty name, which happens when uname fails and no os-release file gives one, falls back
    // to OsKindName's unknown text.
    return record.name.empty() ? OsKindName(OS_UNKNOWN) : record.name;
}

std::string OsServicePack() { return CurrentOsRecord().servicePack; }

unsigned OsBuildNumber() { return CurrentOsRecord().buildNumber & 0xFFFFu; }

}  // namespace corvane
