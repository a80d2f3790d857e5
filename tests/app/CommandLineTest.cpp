/*
 * Tests HandleInfoOptions. It returns status 0 after printing the help or version text when it
 * finds --help or --version among the arguments, and returns no status otherwise, so the program
 * goes on to start. run passes the arguments in the form main receives them and collects the
 * printed text through a temporary file. The table test sets which argument lists count as info
 * requests; the other two tests check the two texts themselves.
 */
#include "app/CommandLine.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/StartupSequence.h"
#include "base/BuildSettings.h"

namespace corvane {
namespace {

struct Outcome {
    std::optional<int> status;
    std::string printed;
};

// argv ends with a null pointer, as main's does. Its pointers point into the by-value args, which
// lives until run returns.
Outcome run(std::vector<std::string> args, ProgramKind kind) {
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    // The temporary file stands in for the output stream, so everything printed can be read back
    // after rewinding.
    std::FILE* out = std::tmpfile();
    Outcome outcome{HandleInfoOptions(static_cast<int>(args.size()), argv.data(), kind, out), {}};
    std::rewind(out);
    for (int c; (c = std::fgetc(out)) != EOF;) outcome.printed += static_cast<char>(c);
    std::fclose(out);
    return outcome;
}

struct Case {
    std::vector<std::string> args;
    bool handled;
    bool help;  // else version, when handled
};

TEST(CommandLine, InfoOptionsEndWithStatusZeroOthersStart) {
    const Case cases[] = {
        {{"varnexcw"}, false, false},
        {{"varnexcw", "--check"}, false, false},
        {{"varnexcw", "-platform", "offscreen", "/Automation"}, false, false},
        {{"varnexcw", "--help"}, true, true},
        {{"varnexcw", "--check", "--version"}, true, false},
        {{"varnexcw", "--version", "--help"}, true, false},  // the first one wins
        {{"varnexcw", "--", "--help"}, false, false},
        {{"varnexcw", "-help", "--versions"}, false, false},
    };
    // Only exact --help and --version before a "--" count, and the first one decides. "-help",
    // "--versions" and anything after "--" leave the status empty and print nothing.
    for (const Case& c : cases) {
        Outcome outcome = run(c.args, ProgramKind::Program);
        // The last argument labels each case in failure messages.
        SCOPED_TRACE(c.args.back());
        if (!c.handled) {
            EXPECT_FALSE(outcome.status.has_value());
            EXPECT_EQ(outcome.printed, "");
            continue;
        }
        EXPECT_EQ(outcome.status, 0);
        EXPECT_EQ(outcome.printed, c.help ? HelpText(ProgramKind::Program) : VersionText(ProgramKind::Program));
    }
}

TEST(CommandLine, VersionNamesProgramProductAndVersion) {
    const std::string version{build::kProductVersion};
    EXPECT_EQ(VersionText(ProgramKind::Program),
              "varnexcw (Varnex Connection Wizard) " + version + "\nCopyright (C) Corvane\n");
    EXPECT_EQ(VersionText(ProgramKind::Demo),
              "varnexcw-demo (Varnex Connection Wizard) " + version + "\nCopyright (C) Corvane\n");
}

TEST(CommandLine, HelpNamesEveryOptionAndExitStatus) {
    for (ProgramKind kind : {ProgramKind::Program, ProgramKind::Demo}) {
        const std::string help = HelpText(kind);
        // rfind with position 0 returns 0 only when the help text begins with the usage line,
        // which makes this a prefix check.
        EXPECT_EQ(help.rfind(kind == ProgramKind::Demo ? "Usage: varnexcw-demo [OPTION]...\n"
                                                       : "Usage: varnexcw [OPTION]...\n", 0), 0u);
        for (const char* option : {"--check", "--help", "--version"})
            EXPECT_NE(help.find(option), std::string::npos) << option;
        for (int status : {0, kStartupStoppedExitCode, kConfigLoadFailedExitCode})
            EXPECT_NE(help.find("\n " + std::to_string(status) + " "), std::string::npos) << status;
    }
}

}  // namespace
}  // namespace corvane
