// The kernel reader in a private network namespace: a fresh namespace has only a loopback,
// which never passes; an up TUN link with an address does.
#include "app/LinuxNetworkInterfaces.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/if_tun.h>
#include <net/if.h>
#include <sched.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>

namespace corvane {
namespace {

// Observed is copied raw through a pipe, so it holds only plain values. Its defaults are the
// opposite of each expected result, so a child that stops early cannot pass by accident.
struct Observed {
    int setupError = 0;  // errno of a failed namespace set-up step, 0 when all went well
    int setupStep = 0;
    bool freshPasses = true;
    bool loopbackPasses = true;
    bool tunPasses = false;
    unsigned freshInterfaces = 0;
    unsigned tunType = 0, tunAdmin = 0, tunOper = 0;
};

// Reads the current flags, sets `flags`, clears `clear`, and writes them back. The result is true
// only when both ioctls succeed.
bool SetFlags(const char* name, short flags, short clear) {
    int sock = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ifreq request{};
    std::strncpy(request.ifr_name, name, IFNAMSIZ - 1);
    bool ok = ioctl(sock, SIOCGIFFLAGS, &request) == 0;
    request.ifr_flags = static_cast<short>((request.ifr_flags | flags) & ~clear);
    ok = ok && ioctl(sock, SIOCSIFFLAGS, &request) == 0;
    close(sock);
    return ok;
}

// SIOCSIFADDR gives the link an IPv4 address; the sockaddr_in is copied into the request's generic
// address field.
bool SetAddress(const char* name, const char* address) {
    int sock = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ifreq request{};
    std::strncpy(request.ifr_name, name, IFNAMSIZ - 1);
    sockaddr_in in{};
    in.sin_family = AF_INET;
    inet_pton(AF_INET, address, &in.sin_addr);
    std::memcpy(&request.ifr_addr, &in, sizeof in);
    bool ok = ioctl(sock, SIOCSIFADDR, &request) == 0;
    close(sock);
    return ok;
}

// Runs in the child, inside its own network and mount namespaces.
Observed Observe() {
    Observed seen;
    // Records the step and its errno. When errno is 0 the error becomes -1, so a failed step never
    // reads as the 0 that means success.
    auto fail = [&](int step) {
        seen.setupStep = step;
        seen.setupError = errno ? errno : -1;
        return seen;
    };
    // A private network namespace needs privilege. EPERM at this step is what the test turns into
    // a skip.
    if (unshare(CLONE_NEWNET | CLONE_NEWNS) != 0) return fail(1);
    // Making every mount private keeps the sysfs mount below from spreading back into the parent's
    // mount namespace.
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return fail(2);
    // A sysfs mounted inside the namespace shows the namespace's own links.
    char folder[] = "/tmp/corvane-sysfs-XXXXXX";
    if (!mkdtemp(folder)) return fail(3);
    if (mount("sysfs", folder, "sysfs", 0, nullptr) != 0) return fail(4);
    // Pointing the reader at this sysfs copy makes it list the namespace's links instead of the
    // host's.
    LinuxNetworkInterfaces reader(std::string(folder) + "/class/net");

    NetworkTable fresh = reader.read();
    seen.freshPasses = NetworkCheckPasses(fresh);
    // 99 stands in when statistics are missing, so the check for one interface fails.
    seen.freshInterfaces = fresh.statistics ? fresh.statistics->interfaceCount : 99;

    // The loopback is brought up before the second read, yet it still must not satisfy the check.
    if (!SetFlags("lo", IFF_UP, 0)) return fail(5);
    seen.loopbackPasses = NetworkCheckPasses(reader.read());

    int tun = open("/dev/net/tun", O_RDWR | O_CLOEXEC);
    if (tun < 0) return fail(6);
    ifreq request{};
    request.ifr_flags = IFF_TUN | IFF_NO_PI;
    std::strncpy(request.ifr_name, "corvtun0", IFNAMSIZ - 1);
    // TUNSETIFF creates corvtun0 attached to this descriptor. The descriptor stays open until the
    // child exits, so the link stays.
    if (ioctl(tun, TUNSETIFF, &request) != 0) return fail(7);
    if (!SetAddress("corvtun0", "10.20.0.1") || !SetFlags("corvtun0", IFF_UP, 0)) return fail(8);
    NetworkTable withTun = reader.read();
    seen.tunPasses = NetworkCheckPasses(withTun);
    // The last non-loopback row wins; in this namespace corvtun0 is the only one.
    for (const InterfaceRow& row : withTun.rows.value_or(std::vector<InterfaceRow>{}))
        if (row.type != kIfTypeLoopback) {
            seen.tunType = row.type;
            seen.tunAdmin = row.adminStatus;
            seen.tunOper = row.operStatus;
        }
    umount(folder);
    rmdir(folder);
    return seen;
}

TEST(LinuxNetworkInterfaces, ReadsTheNamespacesLinks) {
    int channel[2];
    ASSERT_EQ(pipe(channel), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(channel[0]);
        Observed seen = Observe();
        // The child's exit status is 1 when the whole struct could not be written.
        ssize_t written = write(channel[1], &seen, sizeof seen);
        _exit(written == sizeof seen ? 0 : 1);
    }
    close(channel[1]);
    Observed seen;
    ssize_t got = read(channel[0], &seen, sizeof seen);
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    // The byte count is checked before any field of seen is trusted.
    ASSERT_EQ(got, static_cast<ssize_t>(sizeof seen));
    // Without privilege the child fails at step 1 with EPERM, and the test is skipped instead of
    // failing.
    if (seen.setupStep == 1 && seen.setupError == EPERM) GTEST_SKIP() << "needs root for a private namespace";
    ASSERT_EQ(seen.setupError, 0) << "namespace set-up step " << seen.setupStep << ": " << std::strerror(seen.setupError);

    EXPECT_EQ(seen.freshInterfaces, 1u);
    EXPECT_FALSE(seen.freshPasses);
    EXPECT_FALSE(seen.loopbackPasses);  // loopback up with its one address
    EXPECT_TRUE(seen.tunPasses);
    EXPECT_EQ(seen.tunType, kIfTypeOther);
    EXPECT_EQ(seen.tunAdmin, kIfAdminUp);
    EXPECT_EQ(seen.tunOper, kIfOperOperational);
}

}  // namespace
}  // namespace corvane
