#include "system/Capabilities.h"

#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>

namespace corvane {
namespace {

constexpr Capability kNetworkCapabilities[] = {Capability::NetAdmin, Capability::NetRaw};

// The effective set as the kernel reports it in /proc/self/status, read independently.
uint64_t effectiveMaskFromProc() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("CapEff:", 0) == 0) return std::stoull(line.substr(7), nullptr, 16);
    ADD_FAILURE() << "no CapEff line";
    return 0;
}

TEST(Capabilities, AgreeWithTheKernelsStatusReport) {
    const uint64_t mask = effectiveMaskFromProc();
    for (Capability capability : kNetworkCapabilities)
        EXPECT_EQ(HasCapability(capability), ((mask >> static_cast<int>(capability)) & 1u) != 0)
            << CapabilityName(capability);
}

// A child process empties its effective set (always allowed) and then lacks both; the
// permitted set stays, so raising the effective set again brings them back where they were.
TEST(Capabilities, EmptiedEffectiveSetLacksThem) {
    const bool before = HasCapability(Capability::NetAdmin);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3]{};
        if (syscall(SYS_capget, &header, data) != 0) _exit(10);
        __user_cap_data_struct saved[_LINUX_CAPABILITY_U32S_3];
        std::copy(std::begin(data), std::end(data), saved);
        for (auto& word : data) word.effective = 0;
        if (syscall(SYS_capset, &header, data) != 0) _exit(11);
        if (HasCapability(Capability::NetAdmin) || HasCapability(Capability::NetRaw)) _exit(12);
        if (syscall(SYS_capset, &header, saved) != 0) _exit(13);
        _exit(HasCapability(Capability::NetAdmin) == before ? 0 : 14);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(Capabilities, NamesAreTheKernels) {
    EXPECT_EQ(CapabilityName(Capability::NetAdmin), "CAP_NET_ADMIN");
    EXPECT_EQ(CapabilityName(Capability::NetRaw), "CAP_NET_RAW");
}

}  // namespace
}  // namespace corvane
