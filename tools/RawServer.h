// A TCP listener on loopback that answers every connection with fixed bytes: garbage in
// place of an HTTP status line, nothing at all, or an immediate close. Tests use it for
// replies a real HTTP server would never send. It can also follow the reply with a long
// generated filler and end the connection with a reset instead of a close.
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

    // Set before start(). After the reply, `bytes` filler bytes follow, generated in small
    // pieces; the filler stops early when the peer goes away or the server stops.
    void streamFiller(unsigned long long bytes) { filler_ = bytes; }
    // Set before start(). Ends every connection with a TCP reset (SO_LINGER 0) once the
    // reply has left, instead of a close or holding it open.
    void endWithReset() { reset_ = true; }
    // Reply and filler bytes written so far, over all connections.
    unsigned long long bytesSent() const { return sent_.load(); }

private:
    void serve();
    bool send(int client, const char* data, size_t size);  // false when the peer or the server went away

    std::string reply_;
    bool holdOpen_;
    unsigned long long filler_ = 0;
    bool reset_ = false;
    std::atomic<unsigned long long> sent_{0};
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
