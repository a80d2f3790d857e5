// The start-up order: each failing step shows its own message and stops the later ones.
#include "app/StartupSequence.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/PlatformSteps.h"
#include "base/MessageFormat.h"
#include "base/Strings.h"
#include "config/ConfigDocument.h"
#include "config/XmlPlatform.h"
#include "support/ScriptedPrompt.h"

namespace corvane {
namespace {

using testing::ScriptedPrompt;
namespace fs = std::filesystem;

// Every step answers as told and writes its name into a shared log when it runs.
struct Steps : XmlLibrary, RemoteAccessDevices, NetworkInterfaces, InstanceLock {
    // Each field sets what one overridden step answers; the defaults make every step pass.
    bool xmlStarts = true;
    int devices = 1;
    bool networkWorks = true;
    InstanceLock::Result lockResult = InstanceLock::Result::Acquired;
    std::vector<std::string> log;

    // In the XmlLibrary case the log then holds only "xml", so terminate is not reached after a
    // failed start.
    bool initialize() override {
        log.push_back("xml");
        return xmlStarts;
    }
    void terminate() override { log.push_back("xml-end"); }
    int deviceCount() override {
        log.push_back("devices");
        return devices;
    }
    // Statistics {2, 2} pass on their own. With networkWorks false the row list stays empty, which
    // the network check rejects.
    NetworkTable read() override {
        log.push_back("network");
        NetworkTable table{IpStatistics{2, 2}, std::vector<InterfaceRow>{}};
        if (networkWorks) table.rows->push_back({kIfTypeEthernet, kIfAdminUp, kIfOperOperational});
        return table;
    }
    Result acquire() override {
        log.push_back("lock");
        return lockResult;
    }
};

// breakStep turns defaults into failures. message is the string id the single prompt must show,
// and log lists the exact calls expected, in order.
struct StepCase {
    const char* name;
    void (*breakStep)(Steps&);
    unsigned message;  // 0: start-up goes on
    std::vector<std::string> log;
};

class Startup : public ::testing::TestWithParam<StepCase> {
protected:
    void SetUp() override { setLanguage(Language::English); }
};

TEST_P(Startup, StopsAtTheFailingStepWithItsMessage) {
    Steps steps;
    GetParam().breakStep(steps);
    ScriptedPrompt prompt;
    bool ipsecAsked = false;
    {
        // The IPsec lambda records that it ran and lets start-up go on, and one Steps object
        // serves all four step interfaces. The block ends startup before the log is compared, so
        // anything done on destruction is in the log.
        StartupSequence startup(StartupEnvironment{[&](Prompt&) { return ipsecAsked = true; }, steps, steps, steps, steps},
                                prompt);
        EXPECT_EQ(startup.run(), GetParam().message == 0);
    }
    EXPECT_TRUE(ipsecAsked);
    EXPECT_EQ(steps.log, GetParam().log);
    // A failing run must show exactly one warning, with only an OK button, the step's text and the
    // program title as caption.
    if (GetParam().message == 0) {
        EXPECT_TRUE(prompt.asked().empty());
    } else {
        ASSERT_EQ(prompt.asked().size(), 1u);
        EXPECT_EQ(prompt.asked()[0].text, loadString(GetParam().message));
        EXPECT_EQ(prompt.asked()[0].caption, loadString(IDS_APP_TITLE));
        EXPECT_EQ(prompt.asked()[0].buttons, PromptButtons::Ok);
        EXPECT_EQ(prompt.asked()[0].icon, PromptIcon::Warning);
    }
}

// Every case past the XML start ends with "xml-end". An unavailable lock counts as a pass, unlike
// a lock held by another copy.
INSTANTIATE_TEST_SUITE_P(
    Order, Startup,
    ::testing::Values(
        StepCase{"AllPass", [](Steps&) {}, 0, {"xml", "devices", "network", "lock", "xml-end"}},
        StepCase{"XmlLibrary", [](Steps& s) { s.xmlStarts = false; }, IDS_XML_INIT_FAILED, {"xml"}},
        // The device check comes before the single-instance check.
        StepCase{"NoDevice",
                 [](Steps& s) {
                     // Both checks are broken, so a log that stops at "devices" shows the device
                     // check ran first.
                     s.devices = 0;
                     s.lockResult = InstanceLock::Result::HeldByAnother;
                 },
                 IDS_NO_RAS_DEVICE, {"xml", "devices", "xml-end"}},
        StepCase{"NoNetwork", [](Steps& s) { s.networkWorks = false; }, IDS_NO_NETWORK,
                 {"xml", "devices", "network", "xml-end"}},
        StepCase{"SecondCopy", [](Steps& s) { s.lockResult = InstanceLock::Result::HeldByAnother; },
                 IDS_ALREADY_RUNNING, {"xml", "devices", "network", "lock", "xml-end"}},
        StepCase{"LockUnavailable", [](Steps& s) { s.lockResult = InstanceLock::Result::Unavailable; }, 0,
                 {"xml", "devices", "network", "lock", "xml-end"}}),
    [](const auto& test) { return std::string(test.param.name); });

// Declining the IPsec check stops start-up before any step runs, and the sequence shows no box of
// its own.
TEST(StartupIpSec, ADeclinedCheckStopsBeforeAnythingElse) {
    Steps steps;
    ScriptedPrompt prompt;
    StartupSequence startup(StartupEnvironment{[](Prompt&) { return false; }, steps, steps, steps, steps}, prompt);
    EXPECT_FALSE(startup.run());
    EXPECT_TRUE(steps.log.empty());
    EXPECT_TRUE(prompt.asked().empty());
}

// The last check pins the exact English text of the already-running message.
TEST(StartupMessages, ExistInEveryLanguage) {
    for (unsigned id : {IDS_OLE_INIT_FAILED, IDS_SOCKETS_INIT_FAILED, IDS_APP_TITLE, IDS_SETTING_ERROR,
                        IDS_ALREADY_RUNNING, IDS_XML_INIT_FAILED, IDS_NO_RAS_DEVICE, IDS_NO_NETWORK})
        for (Language language : {Language::English, Language::Korean, Language::Chinese})
            EXPECT_TRUE(findString(id, language).has_value()) << id << " in " << static_cast<int>(language);
    EXPECT_EQ(*findString(IDS_ALREADY_RUNNING, Language::English),
              "corvane Connection Wizard is already running.\n This program runs one by one only.");
}

// The configuration step: a grammar that rejects even the default document.
TEST(StartupConfiguration, FailedLoadIsReportedAsSettingError) {
    // mkdtemp fills in the XXXXXX in place, so pattern then names the created folder.
    std::string pattern = (fs::temp_directory_path() / "corvane-startcfg-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    fs::path home = pattern;
    fs::create_directories(home / "Corvane");
    // A root element declared EMPTY makes any document with content invalid, so even the default
    // configuration fails to load.
    std::ofstream(home / "Corvane" / "corvaneconfig.dtd") << "<!ELEMENT corvaneconfig EMPTY>\n";
    ASSERT_EQ(setenv("XDG_CONFIG_HOME", home.c_str(), 1), 0);
    setLanguage(Language::English);
    // The XML platform must start, returning no value, before ConfigDocument is used;
    // TerminateXmlPlatform closes it at the end.
    ASSERT_FALSE(InitializeXmlPlatform("en_US").has_value());
    {
        ScriptedPrompt prompt;
        ConfigDocument config(prompt);
        EXPECT_FALSE(LoadConfigurationOrReport(config, prompt));
        ASSERT_EQ(prompt.asked().size(), 1u);
        EXPECT_EQ(prompt.asked()[0].caption, "Setting Error - Corvane Connection Wizard");
        EXPECT_EQ(prompt.asked()[0].text, config.LastError());
        // rfind at position 0 tests for a prefix. LastError must start with the first 40
        // characters of message 11101 formatted with an empty insert.
        EXPECT_EQ(config.LastError().rfind(formatString(11101, {""}).substr(0, 40), 0), 0u) << config.LastError();
    }
    TerminateXmlPlatform();
    fs::remove_all(home);
}

}  // namespace
}  // namespace corvane
