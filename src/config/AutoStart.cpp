#include "config/AutoStart.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "base/Strings.h"
#include "config/AutoStartFiles.h"
#include "config/FileUtil.h"
#include "config/Paths.h"

namespace corvane {

namespace {

constexpr unsigned IDS_APP_TITLE = 2001;

std::string userConfigHome() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && xdg[0] == '/') return xdg;  // relative values are invalid and ignored
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return std::string(home) + "/.config";
    if (const passwd* user = getpwuid(getuid()); user && user->pw_dir && user->pw_dir[0] == '/')
        return std::string(user->pw_dir) + "/.config";
    return {};
}

// Desktop-entry string escaping: a backslash and the control characters that would end the
// line or the value.
std::string escapeString(const std::string& value) {
    std::string out;
    for (char c : value) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default: out += c;
        }
    }
    return out;
}

}  // namespace

AutoStartFiles::AutoStartFiles(std::string userFolder, std::string machineFolder,
                               std::string programPath)
    : userFolder_(std::move(userFolder)),
      machineFolder_(std::move(machineFolder)),
      programPath_(std::move(programPath)) {}

// The machine-wide autostart folder: the first absolute folder of XDG_CONFIG_DIRS, as the
// desktop's own autostart lookup takes it, else /etc/xdg.
static std::string machineAutostartFolder() {
    std::string dirs;
    if (const char* value = std::getenv("XDG_CONFIG_DIRS")) dirs = value;
    std::string first = dirs.substr(0, dirs.find(':'));
    if (first.empty() || first[0] != '/') first = "/etc/xdg";
    return first + "/autostart";
}

AutoStartFiles AutoStartFiles::ForCurrentUser() {
    std::string home = userConfigHome();
    return AutoStartFiles(home.empty() ? std::string() : home + "/autostart", machineAutostartFolder(),
                          ModulePath());
}

std::string AutoStartFiles::UserEntryPath() const {
    return userFolder_.empty() ? std::string() : userFolder_ + "/" + kEntryName;
}

std::string AutoStartFiles::MachineEntryPath() const {
    return machineFolder_.empty() ? std::string() : machineFolder_ + "/" + kEntryName;
}

std::string AutoStartFiles::ExecValue(const std::string& programPath) {
    // Inside double quotes the Exec syntax reserves ", `, $ and \; % starts a field code.
    std::string quoted = "\"";
    for (char c : programPath) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        if (c == '%') quoted += '%';
        quoted += c;
    }
    quoted += '"';
    return escapeString(quoted);
}

std::string AutoStartFiles::EntryText(const std::string& programPath) {
    std::string text = "[Desktop Entry]\nType=Application\nVersion=1.0\n";
    text += "Name=" + escapeString(findString(IDS_APP_TITLE, Language::English).value_or("varnexcw")) + "\n";
    if (auto ko = findString(IDS_APP_TITLE, Language::Korean)) text += "Name[ko]=" + escapeString(*ko) + "\n";
    if (auto zh = findString(IDS_APP_TITLE, Language::Chinese)) text += "Name[zh]=" + escapeString(*zh) + "\n";
    text += "Exec=" + ExecValue(programPath) + "\n";
    text += "Icon=varnexcw\nTerminal=false\n";
    return text;
}

void AutoStartFiles::Write() const {
    if (userFolder_.empty() || programPath_.empty()) return;
    std::error_code error;
    std::filesystem::create_directories(userFolder_, error);
    ReplaceFileContent(UserEntryPath(), EntryText(programPath_));  // failure leaves things as they were
}

void AutoStartFiles::Delete() const {
    if (userFolder_.empty()) return;
    std::error_code error;
    std::filesystem::remove(UserEntryPath(), error);
}

bool AutoStartFiles::UserEntryPresent() const {
    if (userFolder_.empty()) return false;
    std::error_code error;
    if (!std::filesystem::is_regular_file(UserEntryPath(), error)) return false;
    return std::ifstream(UserEntryPath()).is_open();
}

void AutoStartFiles::Sync(bool wanted) const {
    if (!machineFolder_.empty()) {
        std::error_code error;  // without the rights this simply fails
        std::filesystem::remove(MachineEntryPath(), error);
    }
    if (UserEntryPresent() == wanted) return;
    if (wanted)
        Write();
    else
        Delete();
}

void WriteAutoStartEntry() { AutoStartFiles::ForCurrentUser().Write(); }

void DeleteAutoStartEntry() { AutoStartFiles::ForCurrentUser().Delete(); }

void SyncAutoStartEntry(bool wanted) { AutoStartFiles::ForCurrentUser().Sync(wanted); }

}  // namespace corvane
