// State texts, progress positions and error texts.
#include <gtest/gtest.h>

#include "base/Strings.h"
#include "dialer/ExRasException.h"
#include "dialer/RasConnector.h"
#include "dialer/RasStateTable.h"
#include "dialer/SimulatedRemoteAccess.h"

namespace corvane {
namespace {

// The language is global state. Setting English before and after each test keeps a switched
// language from leaking into other tests.
class RasTextsTest : public ::testing::Test {
protected:
    void SetUp() override { setLanguage(Language::English); }
    void TearDown() override { setLanguage(Language::English); }
};

TEST_F(RasTextsTest, StatesHaveTheirTextsAndPositions) {
    struct Case {
        int state;
        int progress;
        const char* text;
    };
    // A progress of -1 means no position. The dial steps from OpenPort to Connected sit at 1, 6,
    // 7, 8, 9 and 10, and both end states share one text.
    const Case cases[] = {
        {RasState::Connected, 10, "Connection has been successfully completed!"},
        {RasState::Disconnected, -1, "The connection has been disconnected."},
        {RasState::OpenPort, 1, "Opening the port ..."},
        {RasState::Authenticate, 6, "Checking up user name and password ..."},
        {RasState::AuthProject, 7, "Registering your computer in the network ..."},
        {RasState::Projected, 8, "It is possible to use information of the project result."},
        {RasState::Authenticated, 9, "The user authentication has been successfully completed."},
        {RasState::AuthAck, -1, "Accepting the request for authentication ... "},
        {RasState::PasswordExpired, -1, "The password changes by means of RASPHONE.EXE."},
        {STATE_HUNG_UP, -1, "The Corvane and Internet have been disconnected."},
        {STATE_CONNECTION_LOST, -1, "The Corvane and Internet have been disconnected."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RasConnector::stateProgress(c.state), c.progress) << c.state;
        EXPECT_EQ(RasConnector::stateText(c.state).value_or("<none>"), c.text) << c.state;
    }
}

TEST_F(RasTextsTest, StatesWithoutARowHaveNoTextAndNoPosition) {
    // States without a table row, STATE_ENTRY_ERROR among them, give no text and progress -1.
    for (int state : {STATE_ENTRY_ERROR, 24, -1, 0x1004, 0x2002}) {
        EXPECT_FALSE(RasConnector::stateText(state).has_value()) << state;
        EXPECT_EQ(RasConnector::stateProgress(state), -1) << state;
    }
}

TEST_F(RasTextsTest, EveryStateTextExistsInAllThreeLanguages) {
    // The table ends at a row whose state is -1. Each row's textId must have a non-empty string in
    // English, Korean and Chinese.
    for (const RasStateRow* row = rasStateTable(); row->state != -1; ++row) {
        for (Language language : {Language::English, Language::Korean, Language::Chinese}) {
            auto text = findString(static_cast<unsigned>(row->textId), language);
            EXPECT_TRUE(text && !text->empty()) << row->textId;
        }
    }
    setLanguage(Language::Korean);
    // stateText follows the current language.
    EXPECT_EQ(RasConnector::stateText(RasState::Connected).value_or(""), "연결이 성공적으로 완료되었습니다!");
}

TEST_F(RasTextsTest, ErrorTextsOfKnownAndUnknownCodes) {
    // A known code gets its own text. An unknown one is shown as error code[n], with n printed as
    // signed, so 0xFFFFFFFF appears as -1.
    ExRasException known("on RasDial in RasConnector::connect", 5, 691);
    EXPECT_EQ(known.errorText(), "Access was denied because the user name or password is not valid.");

    ExRasException unknown("x", 0, 12345);
    EXPECT_EQ(unknown.errorText(), "error code[12345]");
    ExRasException negative("x", 0, 0xFFFFFFFFu);
    EXPECT_EQ(negative.errorText(), "error code[-1]");

    // The Chinese text for 711 is checked only by substrings.
    setLanguage(Language::Chinese);
    ExRasException chinese("x", 0, 711);
    EXPECT_NE(chinese.errorText().find("NetworkManager"), std::string::npos);
    EXPECT_NE(chinese.errorText().find("无法启动"), std::string::npos);
}

// A code without a text of ours takes the service's own text before the bare number.
TEST_F(RasTextsTest, ServiceTextIsTheFallback) {
    SimulatedRemoteAccess service;
    // The service has a text for 786, which has no text of ours, so the service's text is used.
    // 691 keeps our text despite the service's, and 787 has neither, so only the number is shown.
    service.setErrorString(786, "The L2TP connection attempt failed: no valid machine certificate.");
    service.setErrorString(691, "the service's own wording");
    struct Case {
        std::uint32_t code;
        std::string text;
    } cases[] = {
        {786, "The L2TP connection attempt failed: no valid machine certificate."},
        {691, "Access was denied because the user name or password is not valid."},  // ours first
        {787, "error code[787]"},
    };
    for (const Case& c : cases) {
        ExRasException e("x", 0, c.code, &service);
        EXPECT_EQ(e.errorText(), c.text) << c.code;
        // A copy gives the same text as the exception it was copied from.
        ExRasException copy = e;
        EXPECT_EQ(copy.errorText(), c.text) << c.code;
    }

    // The connector's exceptions name the service that refused.
    SimulatedDial refused;
    refused.dialRefusedCode = 786;
    // Dials of this service are refused with 786. The null target is never posted to, because
    // connect throws first.
    service.setDefaultDial(refused);
    RasConnector connector(service);
    try {
        connector.connect(nullptr, "user", "password", "vpn.example.test", false);
        ADD_FAILURE() << "the dial was not refused";
    } catch (ExRasException& e) {
        EXPECT_EQ(e.code, 786u);
        EXPECT_EQ(e.errorText(), "The L2TP connection attempt failed: no valid machine certificate.");
    }
}

TEST_F(RasTextsTest, CopyKeepsPlaceStateAndCode) {
    ExRasException original("on RasDial in RasConnector::connect", 14, 678);
    // errorText is called before copying, so the copy is taken after the text has been worked out
    // once.
    original.errorText();
    ExRasException copy = original;
    EXPECT_STREQ(copy.what(), "on RasDial in RasConnector::connect");
    EXPECT_EQ(copy.state, 14);
    EXPECT_EQ(copy.code, 678u);
    EXPECT_EQ(copy.errorText(), original.errorText());
}

}  // namespace
}  // namespace corvane
