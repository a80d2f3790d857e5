// The terminal's --help and --version of both programs (English, GNU style). Every other
// argument is left to Qt and the program, which ignore what they do not know.
#pragma once

#include <cstdio>
#include <optional>
#include <string>

namespace corvane {

enum class ProgramKind { Program, Demo };

std::string HelpText(ProgramKind kind);
std::string VersionText(ProgramKind kind);

// Handles --help or --version (the first one given, before a "--"): prints its text to `out`
// and returns the exit status 0. Nothing when neither is given: the program starts.
std::optional<int> HandleInfoOptions(int argc, char** argv, ProgramKind kind, std::FILE* out = stdout);

}  // namespace corvane
