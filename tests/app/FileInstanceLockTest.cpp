// The single-instance lock between two processes.
#include "app/FileInstanceLock.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace corvane {
namespace {

namespace fs = std::filesystem;

// Each test gets its own fresh folder from mkdtemp, removed in TearDown, with lockPath set to the
// instance lock's name inside it.
class LockFolder : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "corvane-lock-XXXXXX").string();
        // mkdtemp fills in the XXXXXX of pattern in place, so the string afterwards holds the
        // folder that was actually created.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        lockPath = (folder / kInstanceLockName).string();
    }
    void TearDown() override { fs::remove_all(folder); }

    fs::path folder;
    std::string lockPath;
};

TEST_F(LockFolder, SecondProcessIsKeptOutUntilTheFirstEnds) {
    // ready carries the child's acquire result to the parent. release keeps the child, and so its
    // lock, alive until the parent closes the write end.
    int ready[2], release[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(release), 0);
    pid_t first = fork();
    ASSERT_GE(first, 0);
    if (first == 0) {
        // The child closes the ends it does not use, so the parent's close of release[1] is the
        // last writer and the child's read then returns end of file.
        close(ready[0]);
        close(release[1]);
        FileInstanceLock lock(lockPath);
        char result = lock.acquire() == InstanceLock::Result::Acquired ? 'A' : 'x';
        // _exit leaves the forked copy without running exit handlers or flushing output buffers
        // inherited from the parent.
        if (write(ready[1], &result, 1) != 1) _exit(2);
        char dummy;
        (void)!read(release[0], &dummy, 1);  // holds the lock until the parent closes the pipe
        _exit(0);
    }
    close(ready[1]);
    close(release[0]);
    char result = 0;
    ASSERT_EQ(read(ready[0], &result, 1), 1);
    ASSERT_EQ(result, 'A');

    FileInstanceLock second(lockPath);
    // The child still holds the lock here, so another process's attempt is refused.
    EXPECT_EQ(second.acquire(), InstanceLock::Result::HeldByAnother);

    // Closing the last write end lets the child's read return; the child then exits and gives up
    // its lock.
    close(release[1]);
    int status = 0;
    ASSERT_EQ(waitpid(first, &status, 0), first);
    close(ready[0]);

    EXPECT_EQ(second.acquire(), InstanceLock::Result::Acquired);
    // A second acquire on an object that already holds the lock still reports Acquired.
    EXPECT_EQ(second.acquire(), InstanceLock::Result::Acquired);  // holding it already
    FileInstanceLock third(lockPath);
    // A separate lock object counts as another holder even inside the same process.
    EXPECT_EQ(third.acquire(), InstanceLock::Result::HeldByAnother);
}

TEST_F(LockFolder, LockOfAKilledProcessIsFreed) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t first = fork();
    ASSERT_GE(first, 0);
    if (first == 0) {
        FileInstanceLock lock(lockPath);
        char result = lock.acquire() == InstanceLock::Result::Acquired ? 'A' : 'x';
        if (write(ready[1], &result, 1) != 1) _exit(2);
        // pause waits for a signal, and SIGKILL ends the child without running any destructor.
        // This shows that the lock is freed by the process ending, not by cleanup code.
        pause();
        _exit(0);
    }
    close(ready[1]);
    char result = 0;
    ASSERT_EQ(read(ready[0], &result, 1), 1);
    close(ready[0]);
    ASSERT_EQ(result, 'A');
    kill(first, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(first, &status, 0), first);

    FileInstanceLock lock(lockPath);
    EXPECT_EQ(lock.acquire(), InstanceLock::Result::Acquired);
}

TEST_F(LockFolder, LivesInTheRuntimeFolderNamedAfterTheMutex) {
    // The default constructor builds its path from XDG_RUNTIME_DIR, which here points at the test
    // folder.
    ASSERT_EQ(setenv("XDG_RUNTIME_DIR", folder.c_str(), 1), 0);
    FileInstanceLock lock;
    EXPECT_EQ(lock.path(), lockPath);
    EXPECT_EQ(lock.acquire(), InstanceLock::Result::Acquired);
    struct stat info {};
    ASSERT_EQ(stat(lockPath.c_str(), &info), 0);
    // The lock file is created readable and writable by its owner only.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // Without XDG_RUNTIME_DIR: a private folder of this user in /tmp.
    ASSERT_EQ(unsetenv("XDG_RUNTIME_DIR"), 0);
    std::optional<std::string> fallback = FileInstanceLock::RuntimeFolder();
    ASSERT_TRUE(fallback);
    EXPECT_EQ(*fallback, "/tmp/runtime-" + std::to_string(getuid()));
    // lstat does not follow a symbolic link, so the fallback must be a real directory with no
    // group or other permission bits.
    ASSERT_EQ(lstat(fallback->c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 077, 0u);
}

TEST_F(LockFolder, MissingFolderMakesTheLockUnavailable) {
    // When the parent folder does not exist, the result is Unavailable rather than HeldByAnother.
    FileInstanceLock lock((folder / "gone" / kInstanceLockName).string());
    EXPECT_EQ(lock.acquire(), InstanceLock::Result::Unavailable);
}

}  // namespace
}  // namespace corvane
