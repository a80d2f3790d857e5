#include "config/FileUtil.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace corvane {

namespace {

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

bool ReplaceFileContent(const std::string& path, std::string_view content) {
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
        Fd dir(open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (dir.get() >= 0) fsync(dir.get());
        return true;
    }
    int saved = errno;
    unlink(name.data());
    errno = saved;
    return false;
}

}  // namespace corvane
