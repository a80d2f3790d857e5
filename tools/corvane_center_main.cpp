// The substitute authentication center as a program: serves the demo users on a local
// address until interrupted.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tools/FakeCenter.h"

namespace {
// Written only by the signal handler and read by the main loop, which is why it is a volatile
// sig_atomic_t.
volatile std::sig_atomic_t interrupted = 0;
void onSignal(int) { interrupted = 1; }
}  // namespace

// An unknown flag, or a flag without its value, prints usage and returns 2. atoi turns a
// non-number into 0, which start() takes as a request for an ephemeral port.
int main(int argc, char** argv) {
    std::string address = "127.0.0.1";
    int port = 8080;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--listen") && i + 1 < argc) {
            address = argv[++i];
        } else if (!std::strcmp(argv[i], "--port") && i + 1 < argc) {
            port = std::atoi(argv[++i]);
        } else {
            std::fprintf(stderr, "usage: %s [--listen ADDRESS] [--port PORT]\n", argv[0]);
            return 2;
        }
    }
    corvane::tools::FakeCenter center;
    corvane::tools::AddDemoUsers(center);
    if (!center.start(address, port)) {
        std::fprintf(stderr, "cannot listen on %s:%d\n", address.c_str(), port);
        return 1;
    }
    std::printf("substitute center on http://%s (users: demo, busy, expired, old; password = name)\n",
                center.hostText().c_str());
    std::fflush(stdout);
    // The handlers are installed only after the center listens. pause() returns after each caught
    // signal, and the loop then checks the flag again.
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    while (!interrupted) pause();
    // Stopping wakes any handlers still delayed or stalled and joins the server thread before main
    // returns.
    center.stop();
    return 0;
}
