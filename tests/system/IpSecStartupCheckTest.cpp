/*
 * Drives RunIpSecStartupCheck with a fake IPsec switch, recording reboot steps and a scripted
 * prompt, and checks what it returns (whether startup goes on), the questions it shows and the
 * calls it makes. A right setting passes without a question. An unreadable one shows an OK-only
 * message with the error code and ends startup. A wrong one asks Yes/No/Cancel: Yes sets the
 * switch and runs the four reboot steps, No ends startup unchanged, and Cancel goes on unchanged.
 * A failed reboot request adds a second message, and the Linux switch passes without asking.
 */
#include "system/IpSecStartupCheck.h"

#include <gtest/gtest.h>

#include "FakeRebootSteps.h"
#include "base/MessageFormat.h"
#include "base/Strings.h"
#include "support/ScriptedPrompt.h"

namespace corvane {
namespace {

using testing::FakeRebootSteps;
using testing::ScriptedPrompt;

// A switch with a chosen state: right, wrong (fixable) or unreadable (error code 5).
class FakeIpSecSwitch : public IpSecSwitch {
public:
    // The state each check reports; only Wrong is reported as fixable, and SetProhibitIpSec turns
    // it into Right.
    enum class State { Right, Wrong, Unreadable } state = State::Right;
    int setCalls = 0;

    IpSecCheckResult CheckProhibitIpSec() override {
        switch (state) {
        case State::Right: return {};
        case State::Wrong: return {false, true, loadString(IDS_IPSEC_SETTING_WRONG)};
        case State::Unreadable: return {false, false, formatString(IDS_IPSEC_ACCESS_FAILED, {5})};
        }
        return {};
    }
    void SetProhibitIpSec() override {
        // Counted so a test can tell whether the check changed the setting.
        ++setCalls;
        state = State::Right;
    }
};

class IpSecStartup : public ::testing::Test {
protected:
    // English strings, so the texts compared below do not depend on the chosen language.
    void SetUp() override { setLanguage(Language::English); }
    FakeIpSecSwitch ipsec;
    FakeRebootSteps reboot;
    ScriptedPrompt prompt;
};

TEST_F(IpSecStartup, RightSettingStartsWithoutQuestion) {
    EXPECT_TRUE(RunIpSecStartupCheck(ipsec, prompt, reboot));
    EXPECT_TRUE(prompt.asked().empty());
    EXPECT_TRUE(reboot.calls.empty());
}

TEST_F(IpSecStartup, UnreadableSettingShowsErrorCodeAndEnds) {
    ipsec.state = FakeIpSecSwitch::State::Unreadable;
    EXPECT_FALSE(RunIpSecStartupCheck(ipsec, prompt, reboot));
    ASSERT_EQ(prompt.asked().size(), 1u);
    EXPECT_EQ(prompt.asked()[0].buttons, PromptButtons::Ok);
    // The 5 that the fake passes to formatString must show up in the message text.
    EXPECT_NE(prompt.asked()[0].text.find("[Error code:5]"), std::string::npos);
    EXPECT_EQ(ipsec.setCalls, 0);
    EXPECT_TRUE(reboot.calls.empty());
}

struct AnswerCase {
    int answer;
    bool continues;
    int setCalls;
    bool rebooted;
};

class IpSecWrongSetting : public IpSecStartup, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(IpSecWrongSetting, AnswerDecides) {
    const AnswerCase& c = GetParam();
    ipsec.state = FakeIpSecSwitch::State::Wrong;
    prompt.addAnswer(c.answer);
    EXPECT_EQ(RunIpSecStartupCheck(ipsec, prompt, reboot), c.continues);
    ASSERT_GE(prompt.asked().size(), 1u);
    EXPECT_EQ(prompt.asked()[0].buttons, PromptButtons::YesNoCancel);
    EXPECT_EQ(prompt.asked()[0].text, loadString(11301));
    // Exactly one question for every answer: neither a successful restart nor No or Cancel shows
    // anything after it.
    EXPECT_EQ(prompt.asked().size(), 1u);  // a successful restart shows nothing more
    EXPECT_EQ(ipsec.setCalls, c.setCalls);
    // Four recorded calls means open, enable, reboot and disable each ran once.
    EXPECT_EQ(reboot.calls.size(), c.rebooted ? 4u : 0u);
}

// Yes changes the setting, restarts and ends startup; No changes nothing and ends startup; Cancel
// changes nothing and lets startup go on.
INSTANTIATE_TEST_SUITE_P(Answers, IpSecWrongSetting,
                         ::testing::Values(AnswerCase{IDYES, false, 1, true},
                                           AnswerCase{IDNO, false, 0, false},
                                           AnswerCase{IDCANCEL, true, 0, false}));

TEST_F(IpSecStartup, FailedRestartIsReportedAndStartupStillEnds) {
    ipsec.state = FakeIpSecSwitch::State::Wrong;
    reboot.failRequest = true;
    prompt.addAnswer(IDYES);
    EXPECT_FALSE(RunIpSecStartupCheck(ipsec, prompt, reboot));
    ASSERT_EQ(prompt.asked().size(), 2u);
    // The failing reboot request gets its own message after the question, and startup still ends.
    EXPECT_EQ(prompt.asked()[1].text, "InitiateSystemShutdown failed.");
}

// The Linux switch reports the setting as right, so the whole check runs without a question.
TEST(LinuxIpSecSwitch, AlwaysOk) {
    LinuxIpSecSwitch ipsec;
    EXPECT_TRUE(ipsec.CheckProhibitIpSec().ok);
    FakeRebootSteps reboot;
    ScriptedPrompt prompt;
    EXPECT_TRUE(RunIpSecStartupCheck(ipsec, prompt, reboot));
    EXPECT_TRUE(prompt.asked().empty());
}

}  // namespace
}  // namespace corvane
