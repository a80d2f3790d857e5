// Test helpers for code that touches the kernel's network state: a private network
// namespace per test, a TUN device standing for the VPN tunnel, and private name-service
// files so host lookups answer from a file of the test's own.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <linux/if_tun.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace corvane::testing {

inline void fail(const std::string& what) {
    throw std::runtime_error(what + ": " + std::strerror(errno));
}

inline uint32_t ipv4(const char* dotted) {
    in_addr a{};
    inet_pton(AF_INET, dotted, &a);
    return a.s_addr;
}

inline void setInterfaceUp(const char* name) {
    int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) fail("socket");
    ifreq ifr{};
    std::strncpy(ifr.ifr_name, name, IFNAMSIZ - 1);
    if (ioctl(fd, SIOCGIFFLAGS, &ifr) < 0) { close(fd); fail("SIOCGIFFLAGS"); }
    ifr.ifr_flags |= IFF_UP;
    if (ioctl(fd, SIOCSIFFLAGS, &ifr) < 0) { close(fd); fail("SIOCSIFFLAGS"); }
    close(fd);
}

// Moves the calling thread (and the threads and processes it starts later) into a new,
// empty network namespace with the loopback interface up. The previous namespace of the
// test process goes away with its last user, taking its devices and routes along.
inline void enterPrivateNetwork() {
    if (unshare(CLONE_NEWNET) != 0) fail("unshare(CLONE_NEWNET)");
    setInterfaceUp("lo");
}

// Writes `value` to a sysctl file of the current network namespace.
inline void writeSysctl(const char* path, const char* value) {
    std::ofstream f(path);
    f << value;
    if (!f.flush()) throw std::runtime_error(std::string("cannot write ") + path);
}

// A TUN device with a point-to-point IPv4 address, as a PPP tunnel has: `local` is this
// side's address, `peer` the server end. Packets sent to the peer can be read from fd().
class TunDevice {
public:
    TunDevice(const char* name, const char* local, const char* peer) : name_(name) {
        fd_ = open("/dev/net/tun", O_RDWR | O_CLOEXEC);
        if (fd_ < 0) fail("open /dev/net/tun");
        ifreq ifr{};
        ifr.ifr_flags = IFF_TUN | IFF_NO_PI;
        std::strncpy(ifr.ifr_name, name, IFNAMSIZ - 1);
        if (ioctl(fd_, TUNSETIFF, &ifr) < 0) fail("TUNSETIFF");

        int s = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        ifreq req{};
        std::strncpy(req.ifr_name, name, IFNAMSIZ - 1);
        auto* sin = reinterpret_cast<sockaddr_in*>(&req.ifr_addr);
        sin->sin_family = AF_INET;
        sin->sin_addr.s_addr = ipv4(local);
        if (ioctl(s, SIOCSIFADDR, &req) < 0) { close(s); fail("SIOCSIFADDR"); }
        sin = reinterpret_cast<sockaddr_in*>(&req.ifr_dstaddr);
        sin->sin_family = AF_INET;
        sin->sin_addr.s_addr = ipv4(peer);
        if (ioctl(s, SIOCSIFDSTADDR, &req) < 0) { close(s); fail("SIOCSIFDSTADDR"); }
        close(s);
        setInterfaceUp(name);
        index_ = if_nametoindex(name);
    }
    ~TunDevice() { if (fd_ >= 0) close(fd_); }
    TunDevice(const TunDevice&) = delete;
    TunDevice& operator=(const TunDevice&) = delete;

    int fd() const { return fd_; }
    unsigned index() const { return index_; }
    const std::string& name() const { return name_; }

private:
    std::string name_;
    int fd_ = -1;
    unsigned index_ = 0;
};

// Runs a shell command, returning its standard output; throws when it fails.
inline std::string run(const std::string& command) {
    std::string out;
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    if (!p) fail("popen");
    char buffer[512];
    while (size_t n = fread(buffer, 1, sizeof buffer, p)) out.append(buffer, n);
    int status = pclose(p);
    if (status != 0) throw std::runtime_error(command + " failed: " + out);
    return out;
}

// The main-table IPv4 routes as `ip` prints them, one per line.
inline std::vector<std::string> ipRoutes() {
    std::vector<std::string> lines;
    std::string out = run("ip -4 route show table main");
    size_t start = 0;
    while (start < out.size()) {
        size_t end = out.find('\n', start);
        if (end == std::string::npos) end = out.size();
        std::string line = out.substr(start, end - start);
        while (!line.empty() && line.back() == ' ') line.pop_back();
        if (!line.empty()) lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

// Makes host lookups of this process answer from `hostsContent` only (no DNS): a private
// mount namespace with the test's own /etc/hosts and an nsswitch.conf that names "files".
// Call before any other thread exists.
inline void usePrivateHosts(const std::string& hostsContent) {
    if (unshare(CLONE_NEWNS) != 0) fail("unshare(CLONE_NEWNS)");
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) fail("mount private");
    char dir[] = "/tmp/corvane-hosts-XXXXXX";
    if (!mkdtemp(dir)) fail("mkdtemp");
    std::string hosts = std::string(dir) + "/hosts";
    std::string nsswitch = std::string(dir) + "/nsswitch.conf";
    std::ofstream(hosts) << hostsContent;
    std::ofstream(nsswitch) << "hosts: files\n";
    if (mount(hosts.c_str(), "/etc/hosts", nullptr, MS_BIND, nullptr) != 0) fail("bind /etc/hosts");
    if (mount(nsswitch.c_str(), "/etc/nsswitch.conf", nullptr, MS_BIND, nullptr) != 0)
        fail("bind /etc/nsswitch.conf");
    // The bind mounts hold the files; their names are no longer needed.
    unlink(hosts.c_str());
    unlink(nsswitch.c_str());
    rmdir(dir);
}

}  // namespace corvane::testing
