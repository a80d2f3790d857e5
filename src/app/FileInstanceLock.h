// The single-instance lock: a file in the user's runtime folder held with flock(2). The kernel
// drops the lock when the process ends, however it ends.
#pragma once

#include <optional>
#include <string>

#include "app/StartupSteps.h"

namespace corvane {

inline constexpr const char* kInstanceLockName = "CORVANE CONNECTION WIZARD MUTEX";

class FileInstanceLock final : public InstanceLock {
public:
    // The lock file `kInstanceLockName` in RuntimeFolder().
    FileInstanceLock();
    explicit FileInstanceLock(std::string path) : path_(std::move(path)) {}
    ~FileInstanceLock() override;
    FileInstanceLock(const FileInstanceLock&) = delete;
    FileInstanceLock& operator=(const FileInstanceLock&) = delete;

    Result acquire() override;
    const std::string& path() const { return path_; }

    // $XDG_RUNTIME_DIR when it is an absolute path; otherwise /tmp/runtime-<uid>, created with
    // mode 0700 and accepted only when it is a real folder of this user.
    static std::optional<std::string> RuntimeFolder();

private:
    std::string path_;
    int fd_ = -1;
};

}  // namespace corvane
