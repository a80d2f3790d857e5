// One HTTP request to the center or to a VPN server, made with libcurl on the calling
// thread. It follows what every center request shares: the client's user agent, no cache,
// no redirects, no authentication, the stop event polled while waiting, connect and stall
// time-outs and a cap on the body.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/StopEvent.h"

namespace corvane {

inline constexpr const char* kCenterUserAgent = "Corvane Win Client";

struct HttpOptions {
    // Gives up connecting after this long (a silent or filtered host).
    std::chrono::milliseconds connectTimeout{std::chrono::seconds(30)};
    // Gives up when no byte arrives for this long (whole seconds; at least one).
    std::chrono::seconds stallTimeout{std::chrono::seconds(30)};
    // A larger body is a read failure; real replies are a few KiB.
    size_t maxBody = size_t{4} << 20;
    // libcurl CONNECT_TO entries ("host:port:connect-host:connect-port"). Empty in the
    // program; tests and the demo use it to send the built-in host names to a local center.
    std::vector<std::string> connectTo;
};

struct HttpRequest {
    std::string method = "GET";  // "GET" or "POST"
    std::string url;
    std::string accept;           // value of the Accept header
    std::string body;             // form body of a POST
    std::string cookie;           // "name=value" to send, empty for none
};

struct HttpOutcome {
    // How far the request got before it failed; Answered when a response status line
    // (or something the server sent in its place) arrived.
    enum class Stage { Open, Request, Send, Answered };
    Stage stage = Stage::Open;
    bool stopped = false;     // the stop event ended the transfer
    bool readFailed = false;  // the body could not be read to its end (reset, stall, cap)
    long status = 0;          // 0 when no status could be read
    std::string body;
    std::string setCookie;    // value of the first Set-Cookie header
    uint32_t errorNumber = 0;  // failure number (CenterErrorText.h) when the stage is not Answered
    std::string errorDescription;  // libcurl's words for a failure without its own message

    bool answered() const { return stage == Stage::Answered; }
};

// Performs `request`. `stop` may be null; when it is set the transfer ends within about a
// second. Never throws.
HttpOutcome PerformHttp(const HttpRequest& request, const HttpOptions& options, const StopEvent* stop);

}  // namespace corvane
