/*
 * Manages the XDG autostart entry that starts this program at log-in. It finds the user folder and
 * the machine folders from the XDG variables and writes a desktop entry with an escaped Exec line.
 * It reads an existing entry back to decide whether it counts as present. Sync first removes the
 * machine-wide entries, then writes or deletes the user entry only when its presence differs from
 * the wanted state. The free functions rebuild the folders from the environment on every call.
 */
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

// The checks run in order: XDG_CONFIG_HOME, then HOME, then the password database. An empty result
// makes every user-entry operation do nothing.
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

AutoStartFiles::AutoStartFiles(std::string userFolder, std::vector<std::string> machineFolders,
                               std::string programPath)
    : userFolder_(std::move(userFolder)),
      machineFolders_(std::move(machineFolders)),
      programPath_(std::move(programPath)) {}

// The machine-wide autostart folders: every absolute folder of XDG_CONFIG_DIRS in order, as
// desktops search them (relative entries are invalid and skipped), else /etc/xdg.
static std::vector<std::string> machineAutostartFolders() {
    std::vector<std::string> folders;
    std::string dirs;
    if (const char* value = std::getenv("XDG_CONFIG_DIRS")) dirs = value;
    // The loop runs while start <= size, so a trailing empty segment is visited too. An unset
    // variable gives one empty segment, which is skipped. For example, "/a::b:/c" gives
    // "/a/autostart" and "/c/autostart".
    for (size_t start = 0; start <= dirs.size();) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        std::string dir = dirs.substr(start, end - start);
        if (!dir.empty() && dir[0] == '/') folders.push_back(dir + "/autostart");
        start = end + 1;
    }
    if (folders.empty()) folders.push_back("/etc/xdg/autostart");
    return folders;
}

AutoStartFiles AutoStartFiles::ForCurrentUser() {
    std::string home = userConfigHome();
    // An unknown config home gives an empty user folder, never a relative "/autostart".
    return AutoStartFiles(home.empty() ? std::string() : home + "/autostart", machineAutostartFolders(),
                          ModulePath());
}

std::string AutoStartFiles::UserEntryPath() const {
    return userFolder_.empty() ? std::string() : userFolder_ + "/" + kEntryName;
}

std::vector<std::string> AutoStartFiles::MachineEntryPaths() const {
    std::vector<std::string> paths;
    for (const std::string& folder : machineFolders_)
        if (!folder.empty()) paths.push_back(folder + "/" + kEntryName);
    return paths;
}

std::string AutoStartFiles::ExecValue(const std::string& programPath) {
    // Inside double quotes the Exec syntax reserves ", `, $ and \; % starts a field code.
    std::string quoted = "\"";
    for (char c : programPath) {
        // Escaping happens at two levels. "/opt/a$b" becomes "/opt/a\$b" inside quotes, and
        // escapeString then doubles the backslash, giving "/opt/a\\$b" in the file.
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        // A % is doubled to %%, so the path never forms a field code such as %f.
        if (c == '%') quoted += '%';
        quoted += c;
    }
    quoted += '"';
    return escapeString(quoted);
}

std::string AutoStartFiles::EntryText(const std::string& programPath) {
    std::string text = "[Desktop Entry]\nType=Application\nVersion=1.0\n";
    // The English name falls back to fixed text; the Korean and Chinese names are written only
    // when a string exists.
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
    // A failure here is ignored; it then shows up as ReplaceFileContent failing to write.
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
    // A missing file or a directory of that name counts as absent.
    if (!std::filesystem::is_regular_file(UserEntryPath(), error)) return false;
    std::ifstream in(UserEntryPath());
    if (!in.is_open()) return false;
    // Only the keys of the [Desktop Entry] group count; later groups (actions) have their own.
    bool mainGroup = false;
    for (std::string line; std::getline(in, line);) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.pop_back();
        if (!line.empty() && line[0] == '[') {
            mainGroup = line == "[Desktop Entry]";
            continue;
        }
        if (!mainGroup || line.compare(0, 6, "Hidden") != 0) continue;
        size_t equals = line.find('=', 6);
        // Only spaces or tabs may come between "Hidden" and '=', so keys such as "HiddenX" or
        // "Hidden[ko]" are ignored.
        if (equals == std::string::npos || line.find_first_not_of(" \t", 6) != equals) continue;
        size_t value = line.find_first_not_of(" \t", equals + 1);
        // The rest of the line must be exactly "true"; "True" or "1" leaves the entry present.
        if (value != std::string::npos && line.compare(value, std::string::npos, "true") == 0) return false;
    }
    // The Exec line is not compared, so an entry for another copy of the program counts as
    // present.
    return true;
}

void AutoStartFiles::Sync(bool wanted) const {
    for (const std::string& machineEntry : MachineEntryPaths()) {
        std::error_code error;  // without the rights this simply fails
        std::filesystem::remove(machineEntry, error);
    }
    // The user entry is touched only when its presence differs from wanted, so an existing visible
    // entry is kept as written.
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
