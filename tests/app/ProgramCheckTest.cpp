// "varnexcw-demo --check" as a parent process sees it: the exit status it receives and the
// messages on standard error, with no display to show a box on.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/StartupSequence.h"
#include "base/Strings.h"

extern char** environ;

namespace corvane {
namespace {

namespace fs = std::filesystem;

struct Outcome {
    int status = -1;  // the exit status; -1 when the child did not exit by itself
    std::string errors;
};

// Runs the demo with `--check` and an environment of its own: no display (Qt's platform
// `platform` when given), and every folder it writes to inside `root`. A child still running
// after a minute is killed.
Outcome runCheck(const fs::path& root, const char* platform) {
    std::vector<std::string> variables = {
        "HOME=" + root.string(), "XDG_DATA_HOME=" + (root / "data").string(),
        "XDG_RUNTIME_DIR=" + (root / "run").string(), "LANGUAGE=en", "LANG=C.UTF-8",
        "PATH=/usr/bin:/bin"};
    if (platform) variables.push_back(std::string("QT_QPA_PLATFORM=") + platform);
    // A sanitizer build's child keeps the run's sanitizer settings (its suppressions).
    for (const char* name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS", "TSAN_OPTIONS"})
        if (const char* value = std::getenv(name)) variables.push_back(std::string(name) + "=" + value);
    std::vector<char*> envp;
    for (std::string& v : variables) envp.push_back(v.data());
    envp.push_back(nullptr);

    int pipeFds[2];
    if (pipe(pipeFds) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    std::string program = CORVANE_DEMO_PROGRAM;
    char check[] = "--check";
    char* argv[] = {program.data(), check, nullptr};
    pid_t child = 0;
    int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    Outcome outcome;
    if (spawned != 0) {
        close(pipeFds[0]);
        return outcome;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    for (;;) {
        pollfd fd{pipeFds[0], POLLIN, 0};
        int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                        deadline - std::chrono::steady_clock::now()).count());
        if (left <= 0 || poll(&fd, 1, left) <= 0) {
            kill(child, SIGKILL);
            break;
        }
        char buffer[4096];
        ssize_t got = read(pipeFds[0], buffer, sizeof buffer);
        if (got <= 0) break;
        outcome.errors.append(buffer, static_cast<size_t>(got));
    }
    close(pipeFds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFEXITED(status)) outcome.status = WEXITSTATUS(status);
    return outcome;
}

struct CheckCase {
    const char* name;
    const char* file;     // the configuration file's text; nullptr: none yet
    const char* grammar;  // the configuration folder's grammar; nullptr: the master copy
    int status;
    unsigned message;     // expected on standard error; 0: nothing
    const char* platform = nullptr;  // QT_QPA_PLATFORM; nullptr: unset
};

class ProgramCheck : public ::testing::TestWithParam<CheckCase> {
protected:
    void SetUp() override {
        setLanguage(Language::English);
        std::string pattern = (fs::temp_directory_path() / "corvane-check-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
        fs::create_directories(root / "run");
        fs::permissions(root / "run", fs::perms::owner_all);
    }
    void TearDown() override { fs::remove_all(root); }

    fs::path root;
};

TEST_P(ProgramCheck, EndsWithItsStatusAndWritesItsMessage) {
    const CheckCase& c = GetParam();
    const fs::path folder = root / "data" / "varnexcw-demo" / "Corvane";
    if (c.file || c.grammar) {
        fs::create_directories(folder);
        fs::copy_file(fs::path(CORVANE_DEMO_PROGRAM).parent_path() / "corvaneconfig.dtd", folder / "corvaneconfig.dtd");
        if (c.grammar) std::ofstream(folder / "corvaneconfig.dtd") << c.grammar;
        if (c.file) std::ofstream(folder / "varnexcw.cfg") << c.file;
    }

    Outcome outcome = runCheck(root, c.platform);

    EXPECT_EQ(outcome.status, c.status) << outcome.errors;
    if (c.message) {
        EXPECT_NE(outcome.errors.find(loadString(c.message).substr(0, 40)), std::string::npos) << outcome.errors;
    } else {
        EXPECT_EQ(outcome.errors.find(loadString(2001)), std::string::npos) << outcome.errors;
    }
    if (c.status == kConfigLoadFailedExitCode) {
        EXPECT_NE(outcome.errors.find(loadString(2005) + " - " + loadString(2001) + ": "), std::string::npos)
            << outcome.errors;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Check, ProgramCheck,
    ::testing::Values(
        CheckCase{"FirstStart", nullptr, nullptr, 0, 0},
        // Reset to the default document with its notice; the load succeeds.
        CheckCase{"DamagedFile", "<corvaneconfig", nullptr, 0, 11107},
        // The folder's grammar rejects every document: nothing can be loaded.
        CheckCase{"GrammarRejectsEverything", "<corvaneconfig", "<!ELEMENT corvaneconfig EMPTY>\n",
                  78, 11101},
        // Qt's offscreen platform has no screen either: no box may wait for an answer.
        CheckCase{"GrammarRejectsEverythingOffscreen", "<corvaneconfig", "<!ELEMENT corvaneconfig EMPTY>\n",
                  78, 11101, "offscreen"}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace corvane
