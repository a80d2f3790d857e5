// Paths of the running program and of files beside it.
#pragma once

#include <string>
#include <string_view>

namespace corvane {

// The canonical full path of the running program file; empty if it cannot be read.
std::string ModulePath();

// The program's folder joined with `name`; the bare name if the program path is unknown.
std::string ModuleFilePath(std::string_view name);

}  // namespace corvane
