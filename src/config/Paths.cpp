/*
 * Finds the running program through /proc/self/exe and files beside it, and builds paths inside
 * the per-user configuration folder. ConfigFilePath takes its base from UserConfigHome and, when
 * the Corvane folder is missing, creates it with MakeFolders and copies the DTD from the program's
 * folder through ModuleFilePath and CopyFile.
 */
#include "config/Paths.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>

#include "config/FileUtil.h"

namespace corvane {

namespace {

constexpr std::string_view kConfigFolderName = "Corvane";
constexpr std::string_view kDtdName = "corvaneconfig.dtd";

// Creates `path` and any missing parents with mode 0700 (the XDG rule for folders it creates).
void MakeFolders(const std::string& path) {
    // Starting at 1 skips the root slash; every prefix ending at a slash is tried, and mkdir
    // errors such as EEXIST for folders that exist are ignored.
    for (size_t pos = path.find('/', 1); pos != std::string::npos; pos = path.find('/', pos + 1))
        mkdir(path.substr(0, pos).c_str(), 0700);
    mkdir(path.c_str(), 0700);
}

}  // namespace

std::string ModulePath() {
    std::unique_ptr<char, decltype(&std::free)> path(realpath("/proc/self/exe", nullptr), &std::free);
    return path ? std::string(path.get()) : std::string();
}

std::string ModuleFilePath(std::string_view name) {
    std::string path = ModulePath();
    if (path.empty()) return std::string(name);
    // Keeps the trailing slash, e.g. /opt/app/bin/prog with "x.dtd" gives /opt/app/bin/x.dtd.
    path.erase(path.rfind('/') + 1);
    path += name;
    return path;
}

std::optional<std::string> UserConfigHome() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && xdg[0] == '/') return std::string(xdg);
    const char* home = std::getenv("HOME");
    std::string base;
    if (home && home[0] == '/') {
        base = home;
    } else {
        // Used when HOME is unset or not an absolute path.
        struct passwd* entry = getpwuid(getuid());
        if (!entry || !entry->pw_dir || entry->pw_dir[0] != '/') return std::nullopt;
        base = entry->pw_dir;
    }
    if (base.back() != '/') base += '/';
    return base + ".config";
}

std::optional<std::string> ConfigFilePath(std::string_view name, bool mustExist) {
    std::optional<std::string> base = UserConfigHome();
    if (!base) return std::nullopt;
    std::string folder = *base;
    if (folder.back() != '/') folder += '/';
    folder += kConfigFolderName;

    struct stat info {};
    // Any stat failure counts as a missing folder.
    if (stat(folder.c_str(), &info) != 0) {
        // A new folder gets the master DTD; an existing one keeps whatever DTD it has.
        MakeFolders(folder);
        CopyFile(ModuleFilePath(kDtdName), folder + "/" + std::string(kDtdName), 0600);
    }

    std::string path = folder + "/" + std::string(name);
    // The empty text, unlike nothing, tells a caller that the base is known but the file is
    // absent.
    if (mustExist && access(path.c_str(), F_OK) != 0) return std::string();
    return path;
}

}  // namespace corvane
