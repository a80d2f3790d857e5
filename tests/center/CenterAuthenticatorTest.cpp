// The authentication request against the substitute center on loopback.
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <chrono>
#include <mutex>

#include "base/Messages.h"
#include "center/CenterAuthenticator.h"
#include "center/CenterErrorText.h"
#include "center/CenterTestSupport.h"
#include "support/QueueTarget.h"
#include "tools/FakeCenter.h"
#include "tools/RawServer.h"

namespace corvane {
namespace {

using corvane::testing::builtInHost;
using corvane::testing::connectToPort;
using corvane::testing::PostedMessage;
using corvane::testing::QueueTarget;
using tools::FakeCenter;
using tools::RawServer;

// Each test gets a fresh FakeCenter on loopback and an authenticator using the test HTTP options.
// Results arrive as messages posted to target_.
class CenterAuthenticatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        corvane::testing::prepareCenterTest();
        ASSERT_TRUE(center_.start());
        auth_.SetHttpOptions(corvane::testing::testHttpOptions());
    }

    // Runs one authentication to its result.
    PostedMessage authenticate(const std::string& user, const std::string& password, const std::string& host) {
        // The helper waits up to 60 s for MSG_AUTH_RESULT, then Stop must leave the authenticator
        // not running.
        EXPECT_TRUE(auth_.Start(user, password, host, center_.authPath, &target_));
        auto message = target_.nextOf(MSG_AUTH_RESULT, std::chrono::seconds(60));
        EXPECT_TRUE(message.has_value());
        auth_.Stop();
        EXPECT_FALSE(auth_.IsRunning());
        // A missing message gives {0, 99, 99}, values no case expects. The checks that follow then
        // fail instead of reading an empty optional.
        return message.value_or(PostedMessage{0, 99, 99});
    }

    // connectTo sends each of the three built-in host names to the given loopback port. The other
    // options are copied from the current ones.
    void redirectBuiltInHosts(int port1, int port2, int port3) {
        HttpOptions options = auth_.GetHttpOptions();
        options.connectTo = {connectToPort(builtInHost(0), port1), connectToPort(builtInHost(1), port2),
                             connectToPort(builtInHost(2), port3)};
        auth_.SetHttpOptions(options);
    }

    FakeCenter center_;
    QueueTarget target_;
    CenterAuthenticator auth_;
};

// A successful reply gives wParam 1 and lParam 0. The authenticator keeps the reply's address, the
// host that answered, and only the name=value part of the cookie, without path or HttpOnly.
TEST_F(CenterAuthenticatorTest, SuccessSendsTheFormAndKeepsTheReply) {
    tools::CenterUser user;
    user.password = "secret";
    user.reply.ipAddress = "10.9.8.7";
    user.answer.setCookie = "SID=abc123; path=/; HttpOnly";
    center_.setUser("alice", user);

    PostedMessage result = authenticate("alice", "secret", center_.hostText());
    EXPECT_EQ(result.wParam, 1u);
    EXPECT_EQ(result.lParam, 0);
    EXPECT_TRUE(auth_.IsSuccess());
    EXPECT_EQ(auth_.GetStaticAddress(), inet_addr("10.9.8.7"));
    EXPECT_EQ(auth_.GetAnsweringHost(), center_.hostText());
    EXPECT_EQ(auth_.GetSessionCookie(), "SID=abc123");

    auto requests = center_.requestsTo(center_.authPath);
    ASSERT_EQ(requests.size(), 1u);
    const tools::RecordedRequest& r = requests[0];
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.userAgent, "Corvane Win Client");
    EXPECT_EQ(r.accept, "application/xml, text/xml");
    EXPECT_EQ(r.contentType, "application/x-www-form-urlencoded");
    EXPECT_EQ(r.cookie, "");  // the authentication sends no cookie
    EXPECT_EQ(r.field("username"), "alice");
    EXPECT_EQ(r.field("password"), "secret");
    EXPECT_EQ(r.field("version"), std::string(build::kProductVersion));
    EXPECT_EQ(r.field("locale"), "ko");
}

// Error replies are still accepted replies with wParam 1. Each code name maps to its
// CenterErrorCode, an unknown name such as "Locked" maps to Unknown, and the error text and link
// are kept as sent.
TEST_F(CenterAuthenticatorTest, EveryErrorCodeIsAnAcceptedReply) {
    const std::pair<const char*, CenterErrorCode> codes[] = {
        {"NoSuchUser", NoSuchUser}, {"AlreadyConnected", AlreadyConnected}, {"InvalidPassword", InvalidPassword},
        {"Expired", Expired},       {"Stopped", Stopped},                   {"Disabled", Disabled},
        {"UseNewVersion", UseNewVersion}, {"Locked", Unknown},
    };
    for (const auto& [name, code] : codes) {
        tools::CenterUser user;
        user.reply.success = false;
        user.reply.errorCode = name;
        user.reply.errorText = std::string("Text of ") + name;
        user.reply.errorLink = "http://help/" + std::string(name);
        center_.setUser(name, user);
        PostedMessage result = authenticate(name, "pw", center_.hostText());
        EXPECT_EQ(result.wParam, 1u) << name << ": " << auth_.LastErrorText();
        EXPECT_FALSE(auth_.IsSuccess());
        EXPECT_EQ(auth_.GetErrorCode(), code) << name;
        EXPECT_EQ(auth_.GetErrorText(), std::string("Text of ") + name);
        EXPECT_EQ(auth_.GetErrorLink(), "http://help/" + std::string(name));
    }
}

// Well-formed HTTP replies that are rejected give wParam 0 and AUTH_REPLY_REJECTED. A dynamic IP
// type gets the dedicated-connection text, and a reply without its grammar gets the XML reading
// error.
TEST_F(CenterAuthenticatorTest, RejectedRepliesGiveCodeTen) {
    tools::CenterUser dynamic;
    dynamic.reply.ipType = "dynamic";
    center_.setUser("dynamic", dynamic);
    tools::CenterUser bare;
    bare.reply.withGrammar = false;
    center_.setUser("bare", bare);

    PostedMessage result = authenticate("dynamic", "pw", center_.hostText());
    EXPECT_EQ(result.wParam, 0u);
    EXPECT_EQ(result.lParam, AUTH_REPLY_REJECTED);
    EXPECT_EQ(auth_.LastErrorText().rfind("It is a dedicated connection wizard", 0), 0u);

    result = authenticate("bare", "pw", center_.hostText());
    EXPECT_EQ(result.lParam, AUTH_REPLY_REJECTED);
    EXPECT_EQ(auth_.LastErrorText().rfind("An error has been detected during the reading of XML file.", 0), 0u);
}

// The form encoding must carry &, =, +, %, spaces, quotes and non-ASCII text through unchanged. A
// field count of four shows that no character split the body into extra fields.
TEST_F(CenterAuthenticatorTest, PasswordsWithSpecialCharactersArriveIntact) {
    const std::string passwords[] = {"a&b=c", "p+q r", "100%", "%41%20", "x;y#z?/", " lead and trail ",
                                     "비밀번호", "密码&=+", "quote\"'<>"};
    for (const std::string& password : passwords) {
        tools::CenterUser user;
        user.password = password;
        center_.setUser("special", user);
        // Clearing the recorded requests each round leaves requestsTo with only this round's
        // request.
        center_.clearRequests();
        PostedMessage result = authenticate("special", password, center_.hostText());
        EXPECT_EQ(result.wParam, 1u) << password << ": " << auth_.LastErrorText();
        auto requests = center_.requestsTo(center_.authPath);
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].field("password"), password);
        EXPECT_EQ(requests[0].fields.size(), 4u) << requests[0].body;
    }
}

// Statuses other than 200 end the request at the host that answered.
TEST_F(CenterAuthenticatorTest, ServerErrorsAndRedirectsGiveCodeTwelveWithoutTryingOtherHosts) {
    struct Case {
        int status;
        const char* location;
    } cases[] = {{500, ""}, {302, "http://elsewhere.example/"}, {404, ""}};
    // For 500, 302 and 404 the request ends with AUTH_BAD_STATUS and "SERVER ERROR" at the first
    // host. The redirect is not followed, and the center records exactly one request.
    for (const Case& c : cases) {
        tools::CenterUser user;
        user.answer.status = c.status;
        user.answer.location = c.location;
        user.answer.setCookie = "SID=kept-" + std::to_string(c.status);
        center_.setUser("u", user);
        center_.clearRequests();
        // All three built-in hosts point at the same center, so a try of another host would show
        // up as a second recorded request.
        redirectBuiltInHosts(center_.port(), center_.port(), center_.port());
        PostedMessage result = authenticate("u", "pw", builtInHost(0));
        EXPECT_EQ(result.wParam, 0u);
        EXPECT_EQ(result.lParam, AUTH_BAD_STATUS) << c.status;
        EXPECT_EQ(auth_.LastErrorText(), "SERVER ERROR");
        EXPECT_EQ(auth_.GetAnsweringHost(), builtInHost(0));
        // The cookie counts even on a failed status.
        EXPECT_EQ(auth_.GetSessionCookie(), "SID=kept-" + std::to_string(c.status));
        auto requests = center_.requests();
        ASSERT_EQ(requests.size(), 1u) << c.status;
        EXPECT_EQ(requests[0].host, builtInHost(0));
    }
}

TEST_F(CenterAuthenticatorTest, UnreadableStatusGivesCodeEleven) {
    // A reply with no status line and one whose status code is not a number both give
    // AUTH_NO_STATUS and "COMMUNICATION ERROR (11)".
    for (const char* reply : {"garbage without a status line\r\n\r\n", "HTTP/1.1 2x0 OK\r\n\r\n"}) {
        RawServer raw(reply, false);
        ASSERT_TRUE(raw.start());
        PostedMessage result = authenticate("u", "pw", "127.0.0.1:" + std::to_string(raw.port()));
        EXPECT_EQ(result.wParam, 0u);
        EXPECT_EQ(result.lParam, AUTH_NO_STATUS) << reply;
        EXPECT_EQ(auth_.LastErrorText(), "COMMUNICATION ERROR (11)");
    }
}

TEST_F(CenterAuthenticatorTest, OversizedReplyIsAReadFailure) {
    tools::CenterUser user;
    // A body one byte over maxBody is treated as a read failure, not parsed.
    user.reply.body = std::string(auth_.GetHttpOptions().maxBody + 1, 'x');
    center_.setUser("huge", user);
    PostedMessage result = authenticate("huge", "pw", center_.hostText());
    EXPECT_EQ(result.wParam, 0u);
    EXPECT_EQ(result.lParam, AUTH_READ_FAILED);
}

// Trying starts at the given host and wraps around. Starting at built-in host 1, hosts 1 and 2
// accept and close at once, which records 2 then 3. Host 0, the center, then answers.
TEST_F(CenterAuthenticatorTest, BuiltInHostsAreTriedFromTheConfiguredOneOnward) {
    std::mutex mutex;
    std::vector<int> order;
    RawServer second("", false), third("", false);  // take the connection, close at once
    second.onAccept([&] { std::lock_guard l(mutex); order.push_back(2); });
    third.onAccept([&] { std::lock_guard l(mutex); order.push_back(3); });
    ASSERT_TRUE(second.start());
    ASSERT_TRUE(third.start());
    tools::CenterUser user;
    center_.setUser("u", user);
    redirectBuiltInHosts(center_.port(), second.port(), third.port());

    PostedMessage result = authenticate("u", "pw", builtInHost(1));
    EXPECT_EQ(result.wParam, 1u) << auth_.LastErrorText();
    EXPECT_EQ(auth_.GetAnsweringHost(), builtInHost(0));
    {
        std::lock_guard l(mutex);
        EXPECT_EQ(order, (std::vector<int>{2, 3}));
    }
    auto requests = center_.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].host, builtInHost(0));
}

// With nothing listening on the port, the result is AUTH_NO_HOST with
// ERROR_INTERNET_CANNOT_CONNECT, and the text is string 12002.
TEST_F(CenterAuthenticatorTest, UnreachableHostsGiveCodeFourWithTheLastFailure) {
    int dead = tools::UnusedLoopbackPort();
    PostedMessage result = authenticate("u", "pw", "127.0.0.1:" + std::to_string(dead));
    EXPECT_EQ(result.wParam, 0u);
    EXPECT_EQ(result.lParam, AUTH_NO_HOST);
    EXPECT_EQ(auth_.LastErrorNumber(), ERROR_INTERNET_CANNOT_CONNECT);
    EXPECT_EQ(auth_.LastErrorText(), loadString(12002));

    // All three built-in hosts down: each is tried, the result is still 4.
    redirectBuiltInHosts(dead, dead, dead);
    // Starting at host 2, the tries still reach every dead port, and the error number reported is
    // the last failure's.
    result = authenticate("u", "pw", builtInHost(2));
    EXPECT_EQ(result.lParam, AUTH_NO_HOST);
    EXPECT_EQ(auth_.LastErrorNumber(), ERROR_INTERNET_CANNOT_CONNECT);
}

// Host text with a path, a user part, nothing, or a space is refused as an unresolvable name,
// giving AUTH_NO_HOST and string 12001.
TEST_F(CenterAuthenticatorTest, HostTextThatIsNoHostIsRefusedWithoutARequest) {
    for (const char* host : {"evil.example/steal?x=", "user@127.0.0.1", "", "a b"}) {
        PostedMessage result = authenticate("u", "pw", host);
        EXPECT_EQ(result.lParam, AUTH_NO_HOST) << host;
        EXPECT_EQ(auth_.LastErrorNumber(), ERROR_INTERNET_NAME_NOT_RESOLVED);
        EXPECT_EQ(auth_.LastErrorText(), loadString(12001));
    }
}

// The server sends nothing, so the request times out: the result is AUTH_NO_HOST with
// ERROR_INTERNET_TIMEOUT and string 12005.
TEST_F(CenterAuthenticatorTest, SilentCenterTimesOutWithTwelveThousandTwo) {
    RawServer silent("", true);
    ASSERT_TRUE(silent.start());
    PostedMessage result = authenticate("u", "pw", "127.0.0.1:" + std::to_string(silent.port()));
    EXPECT_EQ(result.wParam, 0u);
    EXPECT_EQ(result.lParam, AUTH_NO_HOST);
    EXPECT_EQ(auth_.LastErrorNumber(), ERROR_INTERNET_TIMEOUT);
    EXPECT_EQ(auth_.LastErrorText(), loadString(12005));
}

// The center stalls inside the body and the stall timeout is 600 s, so only Stop can end this
// request.
TEST_F(CenterAuthenticatorTest, StopWhileReadingEndsPromptlyAndReportsWhatWasRead) {
    tools::CenterUser user;
    user.answer.stallInBody = true;
    center_.setUser("slow", user);
    HttpOptions options = auth_.GetHttpOptions();
    options.stallTimeout = std::chrono::seconds(600);  // only Stop can end this request
    auth_.SetHttpOptions(options);

    ASSERT_TRUE(auth_.Start("slow", "pw", center_.hostText(), center_.authPath, &target_));
    // Polls every 50 ms for up to 30 s (600 × 50 ms) until the center records the request, so Stop
    // lands while the body is being read.
    for (int i = 0; i < 600 && center_.requests().empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_FALSE(center_.requests().empty());
    auto begin = std::chrono::steady_clock::now();
    // Stop must return within kPromptStop, after which the test waits only one second for the
    // result message.
    EXPECT_TRUE(auth_.Stop());
    auto waited = std::chrono::steady_clock::now() - begin;
    EXPECT_LT(waited, testing::kPromptStop);
    auto result = target_.nextOf(MSG_AUTH_RESULT, std::chrono::seconds(1));
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->wParam, 0u);
    EXPECT_EQ(result->lParam, AUTH_REPLY_REJECTED);  // half a document does not parse
}

}  // namespace
}  // namespace corvane
