/*
 * Checks that Reboot always runs its four steps in the same order, whichever of them fails, and
 * reports each failed step with an OK-only prompt. The parameterized suite sets failure flags on
 * FakeRebootSteps and compares the texts the ScriptedPrompt recorded against the expected list, in
 * step order. A separate test checks that every message id used here has text in each of three
 * languages.
 */
#include "system/Reboot.h"

#include <gtest/gtest.h>

#include "FakeRebootSteps.h"
#include "base/Strings.h"
#include "support/ScriptedPrompt.h"

namespace corvane {
namespace {

using testing::FakeRebootSteps;
using testing::ScriptedPrompt;

// One scenario: which fake steps fail, and the exact prompt texts expected in order. An empty list
// means no prompt may appear.
struct RebootCase {
    bool failOpen, failEnable, failRequest, failDisable;
    std::vector<std::string> shown;
};

class RebootSequence : public ::testing::TestWithParam<RebootCase> {
protected:
    // The expected texts are in English, so each case fixes the language before it runs.
    void SetUp() override { setLanguage(Language::English); }
};

TEST_P(RebootSequence, EveryStepRunsAndEachFailureIsShown) {
    const RebootCase& c = GetParam();
    FakeRebootSteps steps;
    steps.failOpen = c.failOpen;
    steps.failEnable = c.failEnable;
    steps.failRequest = c.failRequest;
    steps.failDisable = c.failDisable;
    ScriptedPrompt prompt;
    Reboot(steps, prompt);

    // A failed open or enable must not stop the later steps, so the call list is identical in
    // every case, including the one where all four fail.
    EXPECT_EQ(steps.calls, (std::vector<std::string>{"open", "enable", "reboot", "disable"}));
    std::vector<std::string> shown;
    for (const auto& q : prompt.asked()) {
        shown.push_back(q.text);
        EXPECT_EQ(q.buttons, PromptButtons::Ok);
    }
    EXPECT_EQ(shown, c.shown);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, RebootSequence,
    ::testing::Values(
        RebootCase{false, false, false, false, {}},
        RebootCase{true, false, false, false, {"OpenProcessToken failed."}},
        RebootCase{false, true, false, false, {"AdjustTokenPrivileges enable failed."}},
        RebootCase{false, false, true, false, {"InitiateSystemShutdown failed."}},
        RebootCase{false, false, false, true, {"AdjustTokenPrivileges disable failed."}},
        RebootCase{true, true, true, true,
                   {"OpenProcessToken failed.", "AdjustTokenPrivileges enable failed.",
                    "InitiateSystemShutdown failed.", "AdjustTokenPrivileges disable failed."}}));

TEST(RebootTexts, ExistInEveryLanguage) {
    // Each listed text id must resolve in all three languages; the streamed id names the one that
    // is missing.
    for (unsigned id : {11301u, 11303u, 11311u, 11312u, 11313u, 11314u})
        for (Language language : {Language::English, Language::Korean, Language::Chinese})
            EXPECT_TRUE(findString(id, language).has_value()) << id;
}

}  // namespace
}  // namespace corvane
