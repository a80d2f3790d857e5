// A TCP listener on loopback that answers every connection with fixed bytes: garbage in
// place of an HTTP status line, nothing at all, or an immediate close. Tests use it for
// replies a real HTTP server would never send.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace corvane::tools {

class RawServer {
public:
    // `reply` is written after the request headers arrived; with `holdOpen` the connection
    // then stays open (silent) until the server stops, otherwise it is closed.
    RawServer(std::string reply, bool holdOpen);
    ~RawServer();
    RawServer(const RawServer&) = delete;
    RawServer& operator=(const RawServer&) = delete;

    bool start(const std::string& address = "127.0.0.1");
    void stop();
    int port() const { return port_; }
    // Called on the server's thread for every accepted connection.
    void onAccept(std::function<void()> callback) { onAccept_ = std::move(callback); }
    int connections() const { return connections_.load(); }

private:
    void serve();

    std::string reply_;
    bool holdOpen_;
    int listener_ = -1;
    int wake_[2] = {-1, -1};
    int port_ = 0;
    std::atomic<int> connections_{0};
    std::function<void()> onAccept_;
    std::thread thread_;
};

// A port on 127.0.0.1 that nobody listens on (bound, then released).
int UnusedLoopbackPort();

}  // namespace corvane::tools
