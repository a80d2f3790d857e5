/*
 * Holds the single-instance lock. The constructor picks the lock path, and acquire opens that file
 * and takes an exclusive, non-blocking flock that lasts as long as the descriptor stays open,
 * which is until destruction.
 */
#include "app/FileInstanceLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace corvane {

FileInstanceLock::FileInstanceLock() {
    if (std::optional<std::string> folder = RuntimeFolder()) path_ = *folder + "/" + kInstanceLockName;
}

FileInstanceLock::~FileInstanceLock() {
    if (fd_ >= 0) close(fd_);
}

std::optional<std::string> FileInstanceLock::RuntimeFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/') return std::string(runtime);

    std::string folder = "/tmp/runtime-" + std::to_string(getuid());
    // An existing folder (EEXIST) is not an error here; the checks below decide whether it may be
    // used.
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return std::nullopt;
    // /tmp is shared: a folder someone else made (or a link to one) must not be used.
    struct stat info {};
    if (lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid())
        return std::nullopt;
    // Removes group and other access from this user's own folder if it was made with looser bits.
    if ((info.st_mode & 077) != 0) chmod(folder.c_str(), 0700);
    return folder;
}

InstanceLock::Result FileInstanceLock::acquire() {
    // Calling acquire again after a success keeps the one lock it already holds.
    if (fd_ >= 0) return Result::Acquired;
    if (path_.empty()) return Result::Unavailable;
    int fd = open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return Result::Unavailable;
    int rc;
    do {
        rc = flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        // Only EWOULDBLOCK means another process holds the lock; any other failure is reported as
        // Unavailable.
        bool held = errno == EWOULDBLOCK;
        close(fd);
        return held ? Result::HeldByAnother : Result::Unavailable;
    }
    fd_ = fd;
    return Result::Acquired;
}

}  // namespace corvane
