// Keep-alive echo through the tunnel: one ICMP echo request with the payload "CORVANE" to
// the server end of the tunnel every 10 s, on a worker thread, until a request goes
// unanswered or the owner stops it.
#pragma once

#include <chrono>
#include <cstdint>

#include "base/WorkerThread.h"

namespace corvane {

class Prompt;

class TunnelEcho {
public:
    struct Timing {
        std::chrono::milliseconds interval{10000};     // between two requests
        std::chrono::milliseconds replyTimeout{1000};  // for one reply
    };

    // Checks once whether this process can send echo requests at all: through an ICMP
    // datagram socket where the system allows unprivileged ping, else through a raw socket.
    // Without either the object is not available and Start fails quietly. `prompt` shows
    // the failure to start a thread.
    explicit TunnelEcho(Prompt& prompt);
    TunnelEcho(Prompt& prompt, Timing timing);
    ~TunnelEcho();
    TunnelEcho(const TunnelEcho&) = delete;
    TunnelEcho& operator=(const TunnelEcho&) = delete;

    // Starts echoing to `target` (IPv4, network byte order). False when not available, or
    // after "CreateThread failed." was shown.
    bool Start(uint32_t target);
    // Signals the worker and waits for it: at once during the wait between requests, after
    // the reply time-out at most while a request is out. False when not available.
    bool Stop();
    // Available and started; stays true after the worker ended by itself until Stop.
    bool IsRunning() const;
    bool IsAvailable() const { return available_; }

    // The payload of every request, without a terminating zero.
    static constexpr char kPayload[] = {'C', 'O', 'R', 'V', 'A', 'N', 'E'};

private:
    void run(const StopEvent& stop) const;

    Prompt& prompt_;
    Timing timing_;
    bool available_ = false;
    uint32_t target_ = 0;
    WorkerThread worker_;
};

}  // namespace corvane
