// Session clearing and the error report against the substitute center on loopback.
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include "base/Messages.h"
#include "center/CenterAuthenticator.h"
#include "center/CenterErrorText.h"
#include "center/CenterTestSupport.h"
#include "center/ErrorReporter.h"
#include "center/SessionClearer.h"
#include "support/QueueTarget.h"
#include "tools/FakeCenter.h"
#include "tools/RawServer.h"

namespace corvane {
namespace {

using corvane::testing::PostedMessage;
using corvane::testing::QueueTarget;
using tools::FakeCenter;

// The substitute center is started on loopback before each test, after prepareCenterTest.
class CenterSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        corvane::testing::prepareCenterTest();
        ASSERT_TRUE(center_.start());
    }

    // Fills a call the way the pages do after a log-in.
    void fill(CenterCall& call, const std::string& path) {
        call.centerHost = center_.hostText();
        call.scriptPath = path;
        call.userName = "alice";
        // The space, & and = in the password check that the form encoding reaches the server
        // intact.
        call.password = "pass word&=";
        call.sessionCookie = "SID=abc";
        call.notify = &target_;
        call.httpOptions = corvane::testing::testHttpOptions();
    }

    // Starts the clearer, waits up to 60 seconds for its result message and then stops it. On
    // timeout it returns {0, 99, 99}, which fails every check below.
    PostedMessage clear(SessionClearer& clearer, const std::string& kind) {
        EXPECT_TRUE(clearer.Start(kind));
        auto message = target_.nextOf(MSG_CLEAR_RESULT, std::chrono::seconds(60));
        clearer.Stop();
        return message.value_or(PostedMessage{0, 99, 99});
    }

    FakeCenter center_;
    QueueTarget target_;
};

// Only a 200 answer whose body contains upper-case SUCCESS anywhere confirms, giving wParam 1.
// Lower case or an empty body gives CALL_NOT_CONFIRMED. A non-200 status gives CALL_BAD_STATUS
// even when SUCCESS is present.
TEST_F(CenterSessionTest, ClearingIsConfirmedOnlyByTheWordSuccess) {
    struct Case {
        int status;
        const char* body;
        uintptr_t wParam;
        intptr_t code;
    } cases[] = {
        {200, "Result: SUCCESS\r\n", 1, 0},
        {200, "<html>SUCCESS</html>", 1, 0},
        {200, "Result: success", 0, CALL_NOT_CONFIRMED},
        {200, "", 0, CALL_NOT_CONFIRMED},
        {500, "SUCCESS", 0, CALL_BAD_STATUS},
    };
    for (const Case& c : cases) {
        tools::Answer answer;
        answer.status = c.status;
        center_.setClearAnswer(answer, c.body);
        SessionClearer clearer;
        fill(clearer.Call(), center_.clearPath);
        PostedMessage result = clear(clearer, "web");
        EXPECT_EQ(result.message, MSG_CLEAR_RESULT);
        EXPECT_EQ(result.wParam, c.wParam) << c.body;
        EXPECT_EQ(result.lParam, c.code) << c.body;
        if (c.code == CALL_BAD_STATUS) {
            EXPECT_EQ(clearer.LastErrorText(), "SERVER ERROR");
        }
    }
}

TEST_F(CenterSessionTest, ClearingSendsItsFormAndTheCookieOfTheAuthentication) {
    // The cookie comes from a real authentication exchange first.
    tools::CenterUser user;
    // The center answers the log-in with this Set-Cookie header, attributes included.
    user.answer.setCookie = "CSESSION=s3cr3t; path=/";
    center_.setUser("alice", user);
    CenterAuthenticator auth;
    auth.SetHttpOptions(corvane::testing::testHttpOptions());
    ASSERT_TRUE(auth.Start("alice", "pw", center_.hostText(), center_.authPath, &target_));
    ASSERT_TRUE(target_.nextOf(MSG_AUTH_RESULT, std::chrono::seconds(60)).has_value());
    auth.Stop();

    SessionClearer clearer;
    fill(clearer.Call(), center_.clearPath);
    // GetSessionCookie hands back only the name and value, so the clear request carries
    // "CSESSION=s3cr3t" without the path attribute.
    clearer.Call().sessionCookie = auth.GetSessionCookie();
    EXPECT_EQ(clear(clearer, "ppp").wParam, 1u);

    auto requests = center_.requestsTo(center_.clearPath);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].cookie, "CSESSION=s3cr3t");
    EXPECT_EQ(requests[0].accept, "text/plain, text/html");
    EXPECT_EQ(requests[0].userAgent, "Corvane Win Client");
    EXPECT_EQ(requests[0].field("username"), "alice");
    EXPECT_EQ(requests[0].field("password"), "pass word&=");
    // The kind given to Start travels as the field "at".
    EXPECT_EQ(requests[0].field("at"), "ppp");
    // Exactly three fields are sent, the cookie travelling as a header.
    EXPECT_EQ(requests[0].fields.size(), 3u);
}

TEST_F(CenterSessionTest, FailuresBeforeAnAnswerGiveTheirCodes) {
    SessionClearer clearer;
    fill(clearer.Call(), center_.clearPath);
    // A loopback port nobody listens on makes sending fail, giving CALL_SEND_FAILED and string
    // 12002. The same clearer is reused for each failure.
    clearer.Call().centerHost = "127.0.0.1:" + std::to_string(tools::UnusedLoopbackPort());
    PostedMessage result = clear(clearer, "web");
    EXPECT_EQ(result.lParam, CALL_SEND_FAILED);
    EXPECT_EQ(clearer.LastErrorText(), loadString(12002));

    // A host text that is not valid fails before any connection, giving CALL_CONNECT_FAILED and
    // string 12001.
    clearer.Call().centerHost = "no host/";
    result = clear(clearer, "web");
    EXPECT_EQ(result.lParam, CALL_CONNECT_FAILED);
    EXPECT_EQ(clearer.LastErrorText(), loadString(12001));

    // A server whose answer has no status line gives CALL_NO_STATUS.
    tools::RawServer garbage("no status here\r\n\r\n", false);
    ASSERT_TRUE(garbage.start());
    clearer.Call().centerHost = "127.0.0.1:" + std::to_string(garbage.port());
    result = clear(clearer, "web");
    EXPECT_EQ(result.lParam, CALL_NO_STATUS);
    EXPECT_EQ(clearer.LastErrorText(), "COMMUNICATION ERROR (11)");
}

// The environment functions replace the local address, the OS version and the clock, so every
// field value is fixed.
TEST_F(CenterSessionTest, ReportCarriesEveryFieldEncoded) {
    ReportEnvironment environment;
    environment.clientAddress = [] { return inet_addr("192.168.0.77"); };
    environment.osVersion = [] { return WinVerText("Windows XP", "", 2600); };
    environment.now = [] { return std::time_t(1204598096); };  // 2008-03-04 02:34:56 UTC
    ErrorReporter reporter(environment);
    fill(reporter.Call(), center_.reportPath);
    ASSERT_TRUE(reporter.Start(691, "Access was denied because the user name and/or password was invalid",
                               "10.0.0.1"));
    auto result = target_.nextOf(MSG_REPORT_RESULT, std::chrono::seconds(60));
    reporter.Stop();
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->wParam, 1u);

    auto requests = center_.requestsTo(center_.reportPath);
    ASSERT_EQ(requests.size(), 1u);
    const tools::RecordedRequest& r = requests[0];
    EXPECT_EQ(r.cookie, "SID=abc");
    EXPECT_EQ(r.field("username"), "alice");
    EXPECT_EQ(r.field("password"), "pass word&=");
    EXPECT_EQ(r.field("errorcode"), "691");
    EXPECT_EQ(r.field("errormsg"), "Access was denied because the user name and/or password was invalid");
    EXPECT_EQ(r.field("client_ip"), "192.168.0.77");
    EXPECT_EQ(r.field("server_host"), "10.0.0.1");
    // The time is sent as UTC in "YYYY-MM-DD HH:MM:SS" form.
    EXPECT_EQ(r.field("client_gmt_time"), "2008-03-04 02:34:56");
    EXPECT_EQ(r.field("win_ver"), "Windows XP, , 2600");
    EXPECT_EQ(r.field("client_ver"), std::string(build::kProductVersion));
    // Nine fields in all, no more.
    EXPECT_EQ(r.fields.size(), 9u);
    // Spaces travel as %20.
    EXPECT_NE(r.body.find("errormsg=Access%20was%20denied"), std::string::npos) << r.body;
}

TEST_F(CenterSessionTest, ReportWithoutAddressSendsZeroes) {
    ReportEnvironment environment;
    environment.clientAddress = [] { return uint32_t{0}; };
    ErrorReporter reporter(environment);
    fill(reporter.Call(), center_.reportPath);
    tools::Answer answer;
    // An answer body without SUCCESS gives CALL_NOT_CONFIRMED.
    center_.setReportAnswer(answer, "FAILED");
    ASSERT_TRUE(reporter.Start(720, "", ""));
    auto result = target_.nextOf(MSG_REPORT_RESULT, std::chrono::seconds(60));
    reporter.Stop();
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->lParam, CALL_NOT_CONFIRMED);
    auto requests = center_.requestsTo(center_.reportPath);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].field("client_ip"), "0.0.0.0");
}

TEST(WinVerTextTest, KeepsTheLowSixteenBitsOfTheBuild) {
    EXPECT_EQ(WinVerText("Windows XP", "", 2600), "Windows XP, , 2600");
    // 0x0A280A28 keeps only its low 16 bits, 0x0A28, which is 10 × 256 + 40 = 2600.
    EXPECT_EQ(WinVerText("Windows XP", "Service Pack 2", 0x0A280A28), "Windows XP, Service Pack 2, 2600");
}

}  // namespace
}  // namespace corvane
