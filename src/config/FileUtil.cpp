/*
 * Small POSIX file helpers for the configuration folder. WriteAll and the Fd owner underlie every
 * writer here: CopyFile streams one descriptor into another, WriteNewFile creates a file that must
 * not exist yet, and ReplaceFileContent resolves links through FollowLinks, writes a temporary
 * file beside the target and renames it into place. WriteNewFile and ReplaceFileContent flush with
 * fsync and check the close before reporting success, and on failure they remove their
 * half-written file with errno kept from the step that failed.
 */
#include "config/FileUtil.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <vector>

namespace corvane {

namespace {

// Loops because write may take only part of the data; an interruption by a signal (EINTR) retries,
// and any other error stops with errno left from write.
bool WriteAll(int fd, std::string_view data) {
    while (!data.empty()) {
        ssize_t written = write(fd, data.data(), data.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    // Closes now, reporting the result (a delayed write error shows up here).
    bool closeChecked() {
        int fd = fd_;
        // Cleared before close so the destructor cannot close the same number again, even when
        // close fails.
        fd_ = -1;
        return close(fd) == 0;
    }

private:
    int fd_;
};

}  // namespace

bool CopyFile(const std::string& from, const std::string& to, unsigned mode) {
    Fd in(open(from.c_str(), O_RDONLY | O_CLOEXEC));
    if (in.get() < 0) return false;
    Fd out(open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, mode));
    if (out.get() < 0) return false;
    // The mode given to open applies only when it creates the file and is reduced by the umask;
    // fchmod sets it on an existing target too.
    fchmod(out.get(), mode);
    std::vector<char> buffer(16384);
    for (;;) {
        ssize_t got = read(in.get(), buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        if (got == 0) break;
        if (!WriteAll(out.get(), std::string_view(buffer.data(), static_cast<size_t>(got)))) return false;
    }
    return out.closeChecked();
}

std::string FollowLinks(const std::string& path) {
    std::string current = path;
    for (int hops = 0; hops < 40; ++hops) {  // the kernel's own limit for a path
        struct stat info {};
        if (lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return current;
        // One byte more than the link's reported size, so a target that grew meanwhile shows up as
        // a full buffer; a size of 0 falls back to PATH_MAX.
        std::vector<char> target(static_cast<size_t>(info.st_size > 0 ? info.st_size : PATH_MAX) + 1);
        ssize_t length = readlink(current.c_str(), target.data(), target.size());
        if (length < 0 || static_cast<size_t>(length) >= target.size()) return current;
        std::string next(target.data(), static_cast<size_t>(length));
        if (next.empty()) return current;
        // A relative target is taken from the folder of the link itself, e.g. the link /a/b/cfg
        // pointing to x.xml gives /a/b/x.xml.
        if (next[0] != '/') {
            size_t slash = current.rfind('/');
            next = (slash == std::string::npos ? std::string() : current.substr(0, slash + 1)) + next;
        }
        current = next;
    }
    errno = ELOOP;
    return {};
}

bool WriteNewFile(const std::string& path, std::string_view content) {
    Fd out(open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (out.get() < 0) return false;
    bool ok = WriteAll(out.get(), content) && fsync(out.get()) == 0;
    // The close runs even when the write or fsync failed, and its own failure also counts.
    ok = out.closeChecked() && ok;
    // The failed file is removed, with errno kept from the step that failed rather than from
    // unlink.
    if (!ok) {
        int saved = errno;
        unlink(path.c_str());
        errno = saved;
    }
    return ok;
}

bool ReplaceFileContent(const std::string& linkOrFile, std::string_view content) {
    const std::string path = FollowLinks(linkOrFile);
    if (path.empty()) return false;
    // The new file takes the old one's place by a rename, which only asks for the folder's
    // permission; a file its owner made read-only must keep its content all the same.
    struct stat info {};
    if (stat(path.c_str(), &info) == 0 &&
        (access(path.c_str(), W_OK) != 0 || (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)) {
        errno = EACCES;
        return false;
    }
    // mkostemp replaces the six X characters with a unique name; the temporary file sits in the
    // target's own folder, so the rename stays within one file system.
    std::string temp = path + ".XXXXXX";
    std::vector<char> name(temp.begin(), temp.end());
    name.push_back('\0');
    Fd out(mkostemp(name.data(), O_CLOEXEC));  // mode 0600
    if (out.get() < 0) return false;
    bool ok = WriteAll(out.get(), content) && fsync(out.get()) == 0;
    ok = out.closeChecked() && ok;
    if (ok && rename(name.data(), path.c_str()) == 0) {
        // Make the rename itself durable.
        std::string folder = path.substr(0, path.rfind('/') + 1);
        // With no slash in the path, rfind gives npos, plus one is 0, so the folder is empty and
        // the current folder is synced.
        Fd dir(open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (dir.get() >= 0) fsync(dir.get());
        return true;
    }
    // Reached when writing or renaming failed: the temporary file is removed and errno is kept
    // from that failure.
    int saved = errno;
    unlink(name.data());
    errno = saved;
    return false;
}

}  // namespace corvane
