// The test program's shared setup: one QApplication, the XML library, and a hosts file of its
// own for every host lookup.
#include "config/ConfigFixture.h"
#include "routing/NetNamespace.h"
#include "support/QtApplication.h"
#include "RoutingFixture.h"

namespace {

class PrivateHosts : public ::testing::Environment {
public:
    void SetUp() override {
        corvane::testing::usePrivateHosts(corvane::testing::kTestHosts);
    }
};

// The hosts file first: a private mount namespace needs a process that has no threads yet.
const auto* const hosts = ::testing::AddGlobalTestEnvironment(new PrivateHosts);
const auto* const qt = ::testing::AddGlobalTestEnvironment(new corvane::testing::QtApplication);
const auto* const xml = ::testing::AddGlobalTestEnvironment(new corvane::testing::XmlLibraryEnvironment);

}  // namespace
