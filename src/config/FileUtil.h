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
// the new content, never a half-written file. A symbolic link is followed: its target gets
// the new content and the link stays. An existing file that cannot be written (no write
// permission, or no write bit at all for a process that would be allowed anyway) is left as
// it is. False with errno set on failure (nothing changed then).
bool ReplaceFileContent(const std::string& path, std::string_view content);

// The file `path` finally names once symbolic links are followed (a dangling link names its
// missing target); `path` itself when it is no link. Empty when the links loop.
std::string FollowLinks(const std::string& path);

// Writes `content` to the new file `path` with mode 0600 and flushes it; fails with EEXIST
// when a file of that name exists (it is never overwritten).
bool WriteNewFile(const std::string& path, std::string_view content);

}  // namespace corvane
