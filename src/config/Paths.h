// Paths of the running program, of files beside it, and of the per-user configuration folder.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace corvane {

// The canonical full path of the running program file; empty if it cannot be read.
std::string ModulePath();

// The program's folder joined with `name`; the bare name if the program path is unknown.
std::string ModuleFilePath(std::string_view name);

// The user's configuration base folder: $XDG_CONFIG_HOME when it is an absolute path, else
// ~/.config; nothing when neither can be determined.
std::optional<std::string> UserConfigHome();

// `name` inside the configuration folder "Corvane" of UserConfigHome(). The folder is created
// (mode 0700) when missing, and then the master "corvaneconfig.dtd" beside the program is
// copied into it. Nothing when the configuration base folder is unknown; an empty text when
// `mustExist` is set and there is no such file.
std::optional<std::string> ConfigFilePath(std::string_view name, bool mustExist);

}  // namespace corvane
