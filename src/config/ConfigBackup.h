// Backups of a damaged configuration file, kept before the file is reset.
#pragma once

#include <string>
#include <string_view>

namespace corvane {

// Keeps `content` beside `path` under the first free name of "<path>.bak", "<path>.bak.1",
// "<path>.bak.2", …; a backup once written is never overwritten. Nothing is written when
// `content` equals `defaultText` or an existing backup, so a fault that repeats at every start
// does not fill the folder. False when a backup was needed and could not be written.
bool KeepConfigBackup(const std::string& path, std::string_view content, std::string_view defaultText);

// The name of backup number `number` of `path` (0 is "<path>.bak").
std::string ConfigBackupName(const std::string& path, int number);

}  // namespace corvane
