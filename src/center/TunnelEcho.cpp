/*
 * Sends keep-alive ICMP echoes to the tunnel's server end. The constructor opens a throw-away
 * socket to learn whether echoes are possible at all and logs why they are off when they are not.
 * Start stops any earlier worker, stores the target and starts run, which opens its own socket.
 * run sends one request per interval through echoOnce until a reply is missing or the stop event
 * is set. The worker reads target_ without a lock, so the target changes only while no worker
 * runs.
 */
#include "center/TunnelEcho.h"

#include <netinet/in.h>
#include <netinet/ip.h>
#include <netinet/ip_icmp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "base/Prompt.h"
#include "base/Strings.h"
#include "system/Capabilities.h"

namespace corvane {
namespace {

constexpr unsigned IDS_APP_TITLE = 2001;

// An ICMP socket: kind tells whether the kernel keeps the IP header and the echo
// identifier for us (datagram "ping" socket) or we do (raw socket).
struct IcmpSocket {
    int fd = -1;
    bool raw = false;
    IcmpSocket() {
        // A datagram socket is tried first and the raw socket only when that fails. raw is true
        // only when the fallback succeeded.
        fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP);
        if (fd < 0) {
            fd = ::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
            raw = fd >= 0;
        }
    }
    ~IcmpSocket() { if (fd >= 0) ::close(fd); }
    IcmpSocket(const IcmpSocket&) = delete;
    IcmpSocket& operator=(const IcmpSocket&) = delete;
    bool ok() const { return fd >= 0; }
};

// Without the echo the tunnel still works; the log says why it is off.
void logEchoOff(int rawError) {
    std::fprintf(stderr,
                 "%s: tunnel echo off: ICMP datagram sockets are not allowed for this user "
                 "(net.ipv4.ping_group_range) and a raw ICMP socket failed (%s%s)\n",
                 program_invocation_short_name, std::strerror(rawError),
                 HasCapability(Capability::NetRaw) ? "" : ", no CAP_NET_RAW");
}

// Internet checksum: it adds big-endian 16-bit words, pads an odd last byte with a zero low byte,
// folds the carries and takes the complement. For example, a sum of 0x1FFFE folds to 0xFFFF. htons
// stores the result so that its bytes land in network order.
uint16_t checksum(const uint8_t* data, size_t length) {
    uint32_t sum = 0;
    for (size_t i = 0; i + 1 < length; i += 2) sum += uint32_t(data[i] << 8 | data[i + 1]);
    if (length & 1) sum += uint32_t(data[length - 1] << 8);
    while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
    return htons(static_cast<uint16_t>(~sum));
}

uint16_t nextIdentifier() {
    static std::atomic<uint16_t> counter{0};
    // The counter goes into the upper byte, so echoes started one after another in one process get
    // different identifiers.
    return static_cast<uint16_t>(::getpid() ^ (counter.fetch_add(1) << 8));
}

// Sends one echo request and waits up to `timeout` for its reply.
bool echoOnce(const IcmpSocket& s, uint32_t target, uint16_t id, uint16_t sequence,
              std::chrono::milliseconds timeout) {
    constexpr size_t kPayloadSize = sizeof TunnelEcho::kPayload;
    // The buffer is zero-filled, so the checksum field is 0 while the checksum is computed.
    uint8_t request[sizeof(icmphdr) + kPayloadSize] = {};
    auto* header = reinterpret_cast<icmphdr*>(request);
    header->type = ICMP_ECHO;
    header->un.echo.id = htons(id);  // a datagram socket puts its own identifier here
    header->un.echo.sequence = htons(sequence);
    std::memcpy(request + sizeof(icmphdr), TunnelEcho::kPayload, kPayloadSize);
    // The checksum covers every other field, so it must be the last step.
    header->checksum = checksum(request, sizeof request);

    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = target;
    if (::sendto(s.fd, request, sizeof request, 0, reinterpret_cast<sockaddr*>(&to), sizeof to) < 0)
        return false;

    // Reply buffer as large as the platform's echo function asks for: 8 requests + 28 bytes,
    // plus room for an IP header on the raw socket.
    std::vector<uint8_t> reply(8 * kPayloadSize + 28 + 60);
    // The deadline is fixed before the loop, so replies that do not match use up the time instead
    // of extending the wait.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd p{s.fd, POLLIN, 0};
        int ready = ::poll(&p, 1, static_cast<int>(left.count()));
        // After an interrupted poll, the remaining time is computed again before the next wait.
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return false;
        sockaddr_in from{};
        socklen_t fromLength = sizeof from;
        ssize_t n = ::recvfrom(s.fd, reply.data(), reply.size(), 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            return false;
        }
        size_t offset = 0;
        if (s.raw) {
            if (n < static_cast<ssize_t>(sizeof(iphdr))) continue;
            // A raw socket delivers the IP header too. ihl counts 32-bit words, so ihl 5 skips 20
            // bytes.
            offset = size_t(reinterpret_cast<const iphdr*>(reply.data())->ihl) * 4;
        }
        if (from.sin_addr.s_addr != target || size_t(n) < offset + sizeof(icmphdr)) continue;
        const auto* answer = reinterpret_cast<const icmphdr*>(reply.data() + offset);
        if (answer->type != ICMP_ECHOREPLY || ntohs(answer->un.echo.sequence) != sequence) continue;
        // A datagram socket only delivers replies that carry its own identifier, so only the raw
        // socket checks it.
        if (s.raw && ntohs(answer->un.echo.id) != id) continue;  // another process's ping
        return true;
    }
}

}  // namespace

TunnelEcho::TunnelEcho(Prompt& prompt) : TunnelEcho(prompt, Timing{}) {}

TunnelEcho::TunnelEcho(Prompt& prompt, Timing timing) : prompt_(prompt), timing_(timing) {
    // errno is cleared first, so the logged value comes from the probe's socket calls.
    errno = 0;
    // The probe socket is closed again right away; only its success is kept.
    IcmpSocket probe;
    available_ = probe.ok();
    if (!available_) logEchoOff(errno);
}

TunnelEcho::~TunnelEcho() {
    if (IsRunning()) Stop();
}

bool TunnelEcho::Start(uint32_t target) {
    if (!available_) return false;
    // The earlier worker must have ended before target_ changes, because it reads target_ without
    // a lock.
    worker_.stop();  // a worker of an earlier start must not see the target change
    target_ = target;
    if (!worker_.start([this](const StopEvent& stop) { run(stop); })) {
        prompt_.ask("CreateThread failed.", loadString(IDS_APP_TITLE), PromptButtons::Ok, PromptIcon::Error);
        return false;
    }
    return true;
}

bool TunnelEcho::Stop() {
    if (!available_) return false;
    worker_.stop();
    return true;
}

bool TunnelEcho::IsRunning() const { return available_ && worker_.isStarted(); }

void TunnelEcho::run(const StopEvent& stop) const {
    IcmpSocket socket;
    if (!socket.ok()) return;
    const uint16_t id = nextIdentifier();
    uint16_t sequence = 0;
    // waitFor returns true once stop is set, so the wait also checks for stop. The first request
    // leaves after one full interval.
    while (!stop.waitFor(timing_.interval)) {
        // Sequence numbers start at 1. The first unanswered request ends the worker, while
        // IsRunning stays true until Stop.
        if (!echoOnce(socket, target_, id, ++sequence, timing_.replyTimeout)) break;
    }
}

}  // namespace corvane
