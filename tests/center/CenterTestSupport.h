// Shared set-up of the tests that talk to the substitute center on loopback.
#pragma once

#include <chrono>
#include <cstdlib>
#include <string>

#include "base/BuildSettings.h"
#include "base/Strings.h"
#include "center/HttpExchange.h"

namespace corvane::testing {

// Loopback requests must never go through a proxy of the machine running the tests, and
// the texts are compared in English.
inline void prepareCenterTest() {
    setenv("no_proxy", "*", 1);
    setenv("NO_PROXY", "*", 1);
    setLanguage(Language::English);
}

// Time-outs short enough for tests, long enough for a slow machine.
inline HttpOptions testHttpOptions() {
    HttpOptions options;
    options.connectTimeout = std::chrono::seconds(10);
    options.stallTimeout = std::chrono::seconds(2);
    return options;
}

// How long a Stop may take: the transfer checks the stop event in libcurl's progress
// callback, which runs at least once a second even while nothing arrives; the rest is margin
// for a busy machine. A Stop that waited for a time-out would take far longer.
inline constexpr std::chrono::seconds kPromptStop{3};

inline std::string builtInHost(size_t i) { return std::string(build::kCenterHosts.at(i)); }

// A CONNECT_TO entry that sends `host` port 80 to a loopback port.
inline std::string connectToPort(const std::string& host, int port) {
    return host + ":80:127.0.0.1:" + std::to_string(port);
}

}  // namespace corvane::testing
