/*
 * One background thread accepts connections on an IPv4 listener one at a time. For each it reads
 * the request up to the blank line after the headers, writes the fixed reply and optional filler,
 * then closes, resets or keeps the socket. A pipe carries the stop signal: stop() writes one byte,
 * and both the accept poll and every send poll watch its read end, so a blocked write ends at
 * once. Because connections are served in turn, a slow reader delays the next accept.
 */
#include "tools/RawServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

#include <cstring>

namespace corvane::tools {

RawServer::RawServer(std::string reply, bool holdOpen) : reply_(std::move(reply)), holdOpen_(holdOpen) {}

RawServer::~RawServer() { stop(); }

// Binds port 0 so the kernel picks one, which getsockname then reads back. On any failure stop()
// only closes the descriptors opened so far, since no thread has been started yet.
bool RawServer::start(const std::string& address) {
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener_ < 0) return false;
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    inet_pton(AF_INET, address.c_str(), &sa.sin_addr);
    socklen_t length = sizeof sa;
    if (bind(listener_, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 || listen(listener_, 16) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&sa), &length) != 0 || pipe2(wake_, O_CLOEXEC) != 0) {
        stop();
        return false;
    }
    port_ = ntohs(sa.sin_port);
    thread_ = std::thread([this] { serve(); });
    return true;
}

void RawServer::serve() {
    std::vector<int> held;
    for (;;) {
        pollfd fds[2] = {{listener_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) continue;
        // A pending stop byte wins over a waiting connection.
        if (fds[1].revents) break;
        int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) continue;
        ++connections_;
        if (onAccept_) onAccept_();
        // Read until the end of the request headers (or a short while), then answer.
        std::string request;
        char buffer[4096];
        // Each read waits at most 2 s; a silent client, or one that closes, is answered with
        // whatever has arrived.
        while (request.find("\r\n\r\n") == std::string::npos) {
            pollfd in{client, POLLIN, 0};
            if (poll(&in, 1, 2000) <= 0) break;
            ssize_t n = read(client, buffer, sizeof buffer);
            if (n <= 0) break;
            request.append(buffer, static_cast<size_t>(n));
        }
        // An empty reply sends nothing but still counts as alive, so the filler and the chosen
        // ending still apply.
        bool alive = reply_.empty() || send(client, reply_.data(), reply_.size());
        if (alive && filler_ > 0) {
            // The filler goes out in 64 KiB pieces; for example, 150 KiB leaves as 64 + 64 + 22
            // KiB.
            std::string piece(64 * 1024, 'x');
            for (unsigned long long left = filler_; alive && left > 0;) {
                size_t n = static_cast<size_t>(std::min<unsigned long long>(left, piece.size()));
                alive = send(client, piece.data(), n);
                left -= n;
            }
        }
        if (reset_) {
            // Wait (briefly) until the peer has taken what was sent: a reset discards
            // data still queued here, and the peer must see the reply before the reset.
            auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            int queued = 0;
            // SIOCOUTQ reports the bytes not yet acknowledged by the peer. The loop polls every 5
            // ms until the count is zero, a send failed, or 5 s have passed.
            while (alive && ioctl(client, SIOCOUTQ, &queued) == 0 && queued > 0 &&
                   std::chrono::steady_clock::now() < deadline)
                poll(nullptr, 0, 5);
            linger hard{1, 0};
            setsockopt(client, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
            close(client);
        } else if (holdOpen_) {
            held.push_back(client);
        } else {
            close(client);
        }
    }
    // Held connections are closed only once the loop ends at stop.
    for (int fd : held) close(fd);
}

// Loops over partial writes. Each write first waits for room while also watching the stop pipe, so
// a full socket buffer cannot block shutdown.
bool RawServer::send(int client, const char* data, size_t size) {
    while (size > 0) {
        pollfd fds[2] = {{client, POLLOUT, 0}, {wake_[0], POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) continue;
        if (fds[1].revents) return false;
        // MSG_NOSIGNAL: a peer that has closed must not raise SIGPIPE in the test process.
        ssize_t n = ::send(client, data, size, MSG_NOSIGNAL);
        if (n <= 0) return false;
        // Counts each partial write as it goes, so bytesSent includes a reply cut short.
        sent_ += static_cast<unsigned long long>(n);
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// The wake byte ends serve() before the join. Afterwards every descriptor is closed and set to -1,
// so a second call does nothing.
void RawServer::stop() {
    if (thread_.joinable()) {
        (void)!write(wake_[1], "x", 1);
        thread_.join();
    }
    for (int* fd : {&listener_, &wake_[0], &wake_[1]}) {
        if (*fd >= 0) close(*fd);
        *fd = -1;
    }
}

// Returns 0 when no socket or port could be had. The port is free only once the socket is closed,
// and another process may take it after that.
int UnusedLoopbackPort() {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return 0;
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof sa;
    int port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &length) == 0)
        port = ntohs(sa.sin_port);
    close(fd);
    return port;
}

}  // namespace corvane::tools
