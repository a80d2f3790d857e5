// Settings and saved credentials survive a crash at any moment of Save: a child process saves
// over and over and is killed at a random instant; after every kill the file must load as it
// is (no reset, no backup) with either the old or the new content.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <thread>

#include "ConfigFixture.h"

namespace corvane::testing {
namespace {

[[maybe_unused]] ::testing::Environment* const xmlLibrary =
    ::testing::AddGlobalTestEnvironment(new XmlLibraryEnvironment);

// Saves forever, alternating two retry limits so every write changes the file.
[[noreturn]] void saveForever() {
    ScriptedPrompt quiet;
    ConfigDocument config(quiet);
    if (!config.Load()) _exit(2);
    for (int i = 0;; ++i) {
        config.SetRetryLimit(i % 2 ? 5 : 6);
        if (!config.Save()) _exit(3);
    }
}

TEST_F(ConfigHome, KilledInTheMiddleOfSaveLosesNothing) {
    {
        ConfigDocument& config = Loaded();
        config.SaveCredential({"alice", "pa&ss=wo+rd%", 1900000000, true});
        config.SaveCredential({"bob", "secret", 1900000000, false});
        config.SetRetryLimit(4);
        ASSERT_TRUE(config.Save());
        document.reset();
    }
    fs::path backup = folder / "varnexcw.cfg.bak";
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> delayMicros(0, 20000);

    const int kills = 60;
    int seenNew = 0;
    for (int round = 0; round < kills; ++round) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) saveForever();
        // Let the child get past its own load into the save loop, then kill it anywhere.
        std::this_thread::sleep_for(std::chrono::milliseconds(30) +
                                    std::chrono::microseconds(delayMicros(random)));
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "child ended by itself with " << WEXITSTATUS(status)
                                         << " in round " << round;

        ScriptedPrompt quiet;
        ConfigDocument after(quiet);
        ASSERT_TRUE(after.Load()) << after.LastError();
        EXPECT_TRUE(quiet.asked().empty()) << "file was reset in round " << round;
        EXPECT_FALSE(fs::exists(backup)) << "round " << round;
        int limit = after.GetRetryLimit();
        EXPECT_TRUE(limit == 4 || limit == 5 || limit == 6) << limit;
        seenNew += limit != 4;
        auto alice = after.FindCredential("alice");
        ASSERT_TRUE(alice) << "round " << round;
        EXPECT_EQ(alice->password, "pa&ss=wo+rd%");
        ASSERT_TRUE(after.FindCredential("bob")) << "round " << round;
    }
    EXPECT_GT(seenNew, 0);
    // Temp files left by saves killed before their rename show the kills hit mid-write.
    int interrupted = 0;
    for (const auto& entry : fs::directory_iterator(folder))
        interrupted += entry.path().filename().string().rfind("varnexcw.cfg.", 0) == 0;
    std::printf("%d of %d kills interrupted a write\n", interrupted, kills);
}

}  // namespace
}  // namespace corvane::testing
