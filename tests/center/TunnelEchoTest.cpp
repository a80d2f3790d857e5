// The keep-alive echo inside a private network namespace: a TUN device stands for the
// tunnel; the test reads the requests off the device and plays the server end.
#include <linux/capability.h>
#include <netinet/ip.h>
#include <netinet/ip_icmp.h>
#include <poll.h>
#include <sys/syscall.h>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "center/TunnelEcho.h"
#include "routing/NetNamespace.h"
#include "support/ScriptedPrompt.h"

namespace corvane {
namespace {

using namespace std::chrono_literals;
using testing::ipv4;

// Computes the Internet one's-complement checksum over big-endian 16-bit words, folding carries
// back into the low 16 bits and returning the result in network byte order so it can be stored
// straight into a header field; for bytes 00 01 FF FF the sum 0x10000 folds to 0x0001 and the
// result is 0xFFFE.
uint16_t checksum(const uint8_t* data, size_t length) {
    uint32_t sum = 0;
    // The loop stops before a lone last byte, which the next line adds as the high half of a
    // zero-padded word.
    for (size_t i = 0; i + 1 < length; i += 2) sum += uint32_t(data[i] << 8 | data[i + 1]);
    if (length & 1) sum += uint32_t(data[length - 1] << 8);
    while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
    // The complement also sets the upper 16 bits of the 32-bit sum; the cast drops them.
    return htons(static_cast<uint16_t>(~sum));
}

// The server end of the tunnel: reads every packet the tunnel carries, keeps the echo
// requests' payloads and, when told to, answers them.
class TunnelServer {
public:
    // thread_ is declared last, so it starts only after fd_, answer_, done_, the mutex, the
    // condition variable and the vector that loop() uses have been constructed.
    TunnelServer(int fd, bool answer) : fd_(fd), answer_(answer), thread_([this] { loop(); }) {}
    // loop() sees done_ within one 50 ms poll timeout, so join waits at most about that long after
    // the current packet.
    ~TunnelServer() {
        done_ = true;
        thread_.join();
    }

    // Waits (generously) until `count` requests arrived.
    bool waitForRequests(size_t count, std::chrono::seconds limit = 30s) {
        // The predicate is checked under the mutex before waiting, so requests that arrived before
        // this call still count; the call returns false when the limit passes first.
        std::unique_lock lock(mutex_);
        return arrived_.wait_for(lock, limit, [&] { return payloads_.size() >= count; });
    }
    // Returns a copy, so callers can inspect it while the thread keeps appending.
    std::vector<std::string> payloads() {
        std::lock_guard lock(mutex_);
        return payloads_;
    }

private:
    void loop() {
        uint8_t packet[2048];
        // Polls with a 50 ms timeout instead of blocking in read, so done_ is checked again even
        // when the tunnel is quiet.
        while (!done_) {
            pollfd p{fd_, POLLIN, 0};
            if (poll(&p, 1, 50) <= 0) continue;
            ssize_t n = read(fd_, packet, sizeof packet);
            // Skips failed reads (-1) and anything shorter than an IPv4 header.
            if (n < static_cast<ssize_t>(sizeof(iphdr))) continue;
            auto* ip = reinterpret_cast<iphdr*>(packet);
            // ihl counts 32-bit words, so ihl 5 gives a 20-byte header, and options are skipped
            // with it.
            size_t ipLength = size_t(ip->ihl) * 4;
            if (ip->protocol != IPPROTO_ICMP || size_t(n) < ipLength + sizeof(icmphdr)) continue;
            auto* icmp = reinterpret_cast<icmphdr*>(packet + ipLength);
            if (icmp->type != ICMP_ECHO) continue;
            {
                std::lock_guard lock(mutex_);
                // The stored payload is everything after the 8-byte ICMP header.
                payloads_.emplace_back(reinterpret_cast<char*>(packet + ipLength + sizeof(icmphdr)),
                                       size_t(n) - ipLength - sizeof(icmphdr));
            }
            // Notifies after releasing the lock, so a woken waiter can take the mutex at once.
            arrived_.notify_all();
            if (!answer_) continue;
            // The request buffer is turned into the reply in place; swapping the addresses sends
            // it back to the sender.
            std::swap(ip->saddr, ip->daddr);
            // The header checksum covers its own field, so that field must be zero while the
            // checksum is computed.
            ip->check = 0;
            ip->check = checksum(packet, ipLength);
            // Identifier, sequence and payload are kept, so the sender can match the reply; the
            // type change means the ICMP checksum is computed again over the whole ICMP part.
            icmp->type = ICMP_ECHOREPLY;
            icmp->checksum = 0;
            icmp->checksum = checksum(packet + ipLength, size_t(n) - ipLength);
            if (write(fd_, packet, size_t(n)) != n) ADD_FAILURE() << "reply not written";
        }
    }

    int fd_;
    bool answer_;
    // Atomic because the destructor writes it on one thread while loop() reads it on another.
    std::atomic<bool> done_{false};
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<std::string> payloads_;
    std::thread thread_;
};

enum class SocketKind { Datagram, Raw };

class TunnelEchoTest : public ::testing::TestWithParam<SocketKind> {
protected:
    // With ping_group_range set to "0 2147483647" every group may open ICMP datagram sockets; "1
    // 0" is an empty range, which leaves the Raw case only raw sockets.
    void SetUp() override {
        testing::enterPrivateNetwork();
        // Who may open ICMP datagram sockets is a setting of each network namespace.
        testing::writeSysctl("/proc/sys/net/ipv4/ping_group_range",
                             GetParam() == SocketKind::Datagram ? "0 2147483647" : "1 0");
        tunnel_ = std::make_unique<testing::TunDevice>("corvtun0", "10.200.0.2", "10.200.0.1");
    }

    std::unique_ptr<testing::TunDevice> tunnel_;
    testing::ScriptedPrompt prompt_;
    // The device's peer address, so requests sent to it leave through the TUN device that
    // TunnelServer reads.
    const uint32_t server_ = ipv4("10.200.0.1");
};

TEST_P(TunnelEchoTest, AnsweredRequestsGoOnEveryIntervalUntilStop) {
    TunnelServer server(tunnel_->fd(), true);
    TunnelEcho echo(prompt_, {100ms, 1000ms});
    ASSERT_TRUE(echo.IsAvailable());
    ASSERT_TRUE(echo.Start(server_));
    EXPECT_TRUE(echo.IsRunning());
    // Three requests show repeated sending, not just a single probe.
    ASSERT_TRUE(server.waitForRequests(3));

    EXPECT_TRUE(echo.Stop());
    EXPECT_FALSE(echo.IsRunning());
    // After Stop, five 100 ms intervals pass with no new request, which shows the worker has
    // really ended.
    size_t sent = server.payloads().size();
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(server.payloads().size(), sent) << "requests after Stop";
    for (const std::string& payload : server.payloads()) EXPECT_EQ(payload, "CORVANE");
    // A working echo never prompts the user.
    EXPECT_TRUE(prompt_.asked().empty());
}

// The server records requests but never answers them, so the echo gets no reply.
TEST_P(TunnelEchoTest, UnansweredRequestEndsTheWorker) {
    TunnelServer server(tunnel_->fd(), false);
    TunnelEcho echo(prompt_, {100ms, 300ms});
    ASSERT_TRUE(echo.Start(server_));
    ASSERT_TRUE(server.waitForRequests(1));
    // With a 100 ms interval a live worker would have sent many more by now.
    std::this_thread::sleep_for(1500ms);
    // Exactly one request: the missing reply ended the sending.
    EXPECT_EQ(server.payloads().size(), 1u);
    EXPECT_EQ(server.payloads()[0], "CORVANE");
    EXPECT_TRUE(echo.IsRunning());  // until Stop
    EXPECT_TRUE(echo.Stop());
    EXPECT_FALSE(echo.IsRunning());
}

TEST_P(TunnelEchoTest, StopDuringTheWaitReturnsAtOnce) {
    TunnelServer server(tunnel_->fd(), true);
    // Stop is called right after Start, while the worker is still in its first wait.
    TunnelEcho echo(prompt_);  // the real 10 s interval
    ASSERT_TRUE(echo.Start(server_));
    auto begin = std::chrono::steady_clock::now();
    EXPECT_TRUE(echo.Stop());
    EXPECT_LT(std::chrono::steady_clock::now() - begin, 5s);  // far below the interval
    EXPECT_TRUE(server.payloads().empty());
    // A second Stop with no worker left still reports true, unlike the unavailable case below.
    EXPECT_TRUE(echo.Stop());  // nothing held: still true
}

// The name generator gives readable test names instead of parameter indices.
INSTANTIATE_TEST_SUITE_P(Sockets, TunnelEchoTest, ::testing::Values(SocketKind::Datagram, SocketKind::Raw),
                         [](const auto& kind) { return kind.param == SocketKind::Datagram ? "Datagram" : "Raw"; });

// Drops CAP_NET_RAW from the calling thread's effective set for the scope's lifetime.
class WithoutRawSockets {
public:
    // Constructor drops the capability and the destructor restores it, so the raw socket is
    // unavailable exactly for the scope.
    WithoutRawSockets() { set(false); }
    ~WithoutRawSockets() { set(true); }

private:
    // A pid of 0 in the header means the calling thread; version 3 uses two 32-bit data words, and
    // CAP_NET_RAW is below 32, so only data[0] changes.
    static void set(bool on) {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct data[2] = {};
        // ASSERT_EQ in a void function ends the test step here if the capability calls fail.
        ASSERT_EQ(syscall(SYS_capget, &header, data), 0);
        if (on)
            data[0].effective |= 1u << CAP_NET_RAW;
        else
            data[0].effective &= ~(1u << CAP_NET_RAW);
        ASSERT_EQ(syscall(SYS_capset, &header, data), 0);
    }
};

// Both ways to an ICMP socket are closed: the ping group range is empty and CAP_NET_RAW is
// dropped.
TEST(TunnelEchoUnavailable, WithoutAnyIcmpSocketNothingStarts) {
    testing::enterPrivateNetwork();
    testing::writeSysctl("/proc/sys/net/ipv4/ping_group_range", "1 0");
    testing::ScriptedPrompt prompt;
    WithoutRawSockets noRaw;
    ::testing::internal::CaptureStderr();
    // The echo is constructed while stderr is captured because it reports why it is off at
    // construction.
    TunnelEcho echo(prompt);
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(echo.IsAvailable());
    // The log names both causes.
    EXPECT_NE(log.find("tunnel echo off"), std::string::npos) << log;
    EXPECT_NE(log.find("ping_group_range"), std::string::npos) << log;
    EXPECT_NE(log.find("no CAP_NET_RAW"), std::string::npos) << log;
    // Every operation then refuses, and Stop reports false here.
    EXPECT_FALSE(echo.Start(ipv4("10.200.0.1")));
    EXPECT_FALSE(echo.IsRunning());
    EXPECT_FALSE(echo.Stop());
    EXPECT_TRUE(prompt.asked().empty());
}

}  // namespace
}  // namespace corvane
