// Small file operations for the configuration folder, with the modes it needs (the folder
// holds saved credentials, so nothing in it is readable by others).
#pragma once

#include <string>
#include <string_view>

namespace corvane {

// Copies `from` to `to` (replacing it) with mode `mode`; false when either cannot be opened
// or a write fails.
bool CopyFile(const std::string& from, const std::string& to, unsigned mode);

// Replaces the file `path` with `content`: writes a new file with mode 0600 beside it, flushes
// it to disk, and renames it over `path`, so a crash or a full disk leaves either the old or
// the new content, never a half-written file. False with errno set on failure (nothing
// changed then).
bool ReplaceFileContent(const std::string& path, std::string_view content);

}  // namespace corvane
