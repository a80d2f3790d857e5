/*
 * Keeps a backup of a configuration's content as "<path>.bak" or "<path>.bak.<n>". Nothing is
 * written when the content equals the default text or when an existing backup of the same file
 * holds the same bytes. Otherwise the content goes to the first name in number order whose
 * creation fails with nothing but EEXIST. Any other error ends the attempt with false.
 */
#include "config/ConfigBackup.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "config/FileUtil.h"

namespace corvane {

namespace {

constexpr int kMaxBackups = 10000;  // a bound for the search, far beyond any real folder

// Whether `name` is a backup name of the file named `base`: "<base>.bak" or "<base>.bak.<n>".
bool IsBackupName(const std::string& name, const std::string& base) {
    const std::string prefix = base + ".bak";
    // With base "app.conf", "app.conf.bak.12" matches, while "app.conf.bak." and "app.conf.bak.1a"
    // do not.
    if (name.compare(0, prefix.size(), prefix) != 0) return false;
    if (name.size() == prefix.size()) return true;
    if (name[prefix.size()] != '.' || name.size() == prefix.size() + 1) return false;
    for (size_t i = prefix.size() + 1; i < name.size(); ++i)
        if (name[i] < '0' || name[i] > '9') return false;
    return true;
}

bool SameContent(const std::filesystem::path& file, std::string_view content) {
    std::error_code error;
    // Sizes are compared first, so a file of another length is never read.
    if (std::filesystem::file_size(file, error) != content.size() || error) return false;
    std::ifstream in(file, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return text == content;
}

}  // namespace

std::string ConfigBackupName(const std::string& path, int number) {
    return number == 0 ? path + ".bak" : path + ".bak." + std::to_string(number);
}

bool KeepConfigBackup(const std::string& path, std::string_view content, std::string_view defaultText) {
    if (content == defaultText) return true;
    const std::filesystem::path file(path);
    const std::string base = file.filename().string();
    std::error_code error;
    // When the folder cannot be listed, the error_code form yields no entries and the search for a
    // free name still runs.
    for (const auto& entry : std::filesystem::directory_iterator(file.parent_path(), error)) {
        if (IsBackupName(entry.path().filename().string(), base) && SameContent(entry.path(), content))
            return true;
    }
    for (int number = 0; number < kMaxBackups; ++number) {
        if (WriteNewFile(ConfigBackupName(path, number), content)) return true;
        // Only a name that already exists moves on to the next number.
        if (errno != EEXIST) return false;
    }
    return false;
}

}  // namespace corvane
