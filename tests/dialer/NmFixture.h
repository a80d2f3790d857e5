// A private NetworkManager for one test executable: started once before the first test
// (nm-fixture.sh: namespaces, a private system bus, NetworkManager, and in "standin" mode
// the stand-in L2TP plugin), stopped after the last. The test process joins
// NetworkManager's network namespace, so the tunnel and its routes are visible to it.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace corvane::testing {

class NmFixture : public ::testing::Environment {
public:
    explicit NmFixture(std::string mode) : mode_(std::move(mode)) {}

    void SetUp() override;
    void TearDown() override;

    static bool ready() { return ready_; }
    // Why the fixture did not even try (not root); empty when it did.
    static const std::string& skipReason() { return skipReason_; }
    static const std::string& dir() { return dir_; }

private:
    std::string mode_;
    int homeNetns_ = -1;
    static inline bool ready_ = false;
    static inline std::string dir_;
    static inline std::string skipReason_;
};

// Runs a shell command (in this process's network namespace, with the private bus) and
// returns its standard output; `status` gets its exit status.
std::string shell(const std::string& command, int* status = nullptr);

}  // namespace corvane::testing
