/*
 * Runs shell commands and captures their output, and brings the private NetworkManager environment
 * up and down by running nm-fixture.sh start and stop. SetUp gives up quietly without root.
 * Otherwise it makes a temporary folder, starts the script in the chosen mode, and points the
 * system bus address at the folder's socket. It then moves the process into the network namespace
 * named in the folder's ns-nm file; ready_ is set only after that step succeeds. TearDown goes
 * back to the saved namespace, stops the script, and removes the folder when set-up succeeded and
 * logs are not kept.
 */
#include "NmFixture.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace corvane::testing {

namespace {

std::string script() { return std::string(CORVANE_DIALER_TEST_DIR) + "/nm-fixture.sh"; }

std::string firstLine(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

}  // namespace

std::string shell(const std::string& command, int* status) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        if (status) *status = -1;
        return output;
    }
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
    int rc = pclose(pipe);
    // An exit by signal, or any exit that is not a normal one, is reported as -1.
    if (status) *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    return output;
}

void NmFixture::SetUp() {
    if (geteuid() != 0) {
        skipReason_ = "needs root (network namespaces, a private NetworkManager)";
        return;
    }
    char pattern[] = "/tmp/cvdnmXXXXXX";
    if (!mkdtemp(pattern)) {
        ADD_FAILURE() << "no temporary folder";
        return;
    }
    dir_ = pattern;
    int status = 0;
    // The script gets 180 s and is killed 10 s later if it hangs; stderr is merged so a failure
    // prints everything it said.
    std::string output = shell("timeout -k 10 180 bash '" + script() + "' start '" + dir_ + "' " + mode_ + " 2>&1", &status);
    if (status != 0) {
        ADD_FAILURE() << "NetworkManager fixture did not start:\n" << output;
        return;
    }
    setenv("DBUS_SYSTEM_BUS_ADDRESS", ("unix:path=" + dir_ + "/system_bus_socket").c_str(), 1);

    // Join NetworkManager's network namespace before any thread exists, so every thread
    // this process starts lives there too.
    homeNetns_ = open("/proc/self/ns/net", O_RDONLY | O_CLOEXEC);
    std::string ns = "/run/netns/" + firstLine(dir_ + "/ns-nm");
    int fd = open(ns.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || setns(fd, CLONE_NEWNET) != 0) {
        ADD_FAILURE() << "cannot join " << ns;
        if (fd >= 0) close(fd);
        return;
    }
    close(fd);
    ready_ = true;
}

void NmFixture::TearDown() {
    if (homeNetns_ >= 0) {
        setns(homeNetns_, CLONE_NEWNET);
        close(homeNetns_);
        homeNetns_ = -1;
    }
    if (dir_.empty()) return;
    // The log path is printed when set-up failed or logs are to be kept; in both cases the folder
    // stays.
    if (!ready_ || std::getenv("CORVANE_KEEP_NM_LOGS")) {
        std::printf("NetworkManager log: %s/nm.log\n", dir_.c_str());
    }
    shell("timeout -k 10 120 bash '" + script() + "' stop '" + dir_ + "' 2>&1");
    if (ready_ && !std::getenv("CORVANE_KEEP_NM_LOGS")) shell("rm -rf '" + dir_ + "'");
    ready_ = false;
}

}  // namespace corvane::testing
