// The real authentication client against centers that misbehave on purpose: stalls, resets,
// huge bodies, bad statuses, non-HTTP bytes and XML built to hurt the parser. Every case
// must end in its result and message within its time-out, and Stop must return promptly.
//
// Some of these peers also appear in CenterAuthenticatorTest.cpp (silent center, 500/302,
// status garbage, no grammar, an oversized body built in memory) and CenterReplyTest.cpp
// (entity bomb and outside grammars on the parser alone). They are repeated here because
// this table adds what those tests do not check: the time bound, a prompt Stop after the
// result, and the whole path from the socket to the message the user sees.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/Messages.h"
#include "base/Strings.h"
#include "center/CenterAuthenticator.h"
#include "center/CenterErrorText.h"
#include "center/CenterTestSupport.h"
#include "support/QueueTarget.h"
#include "tools/FakeCenter.h"
#include "tools/RawServer.h"

namespace corvane {
namespace {

using corvane::testing::PostedMessage;
using corvane::testing::QueueTarget;
using tools::FakeCenter;
using tools::RawServer;
using Clock = std::chrono::steady_clock;

constexpr unsigned long long kHugeBody = 100ull << 20;  // 100 MiB

const std::string kReadXmlError = "An error has been detected during the reading of XML file.\n[";

// A grammar (internal subset) for the hostile documents below; `extra` adds declarations.
std::string grammar(const std::string& extra = {}) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE corvane [\n"
           "<!ELEMENT corvane ANY><!ELEMENT g ANY><!ELEMENT success EMPTY><!ELEMENT message (#PCDATA)>\n"
           "<!ELEMENT info EMPTY><!ATTLIST info ip-type CDATA #IMPLIED ipaddr CDATA #IMPLIED>\n" +
           extra + "]>\n";
}

const std::string kSuccess = R"(<success/><info ip-type="static" ipaddr="10.1.2.3"/>)";

std::string deepNesting(int levels) {
    std::string body = grammar() + "<corvane>";
    body.reserve(body.size() + static_cast<size_t>(levels) * 7 + 200);
    for (int i = 0; i < levels; ++i) body += "<g>";
    body += kSuccess;
    for (int i = 0; i < levels; ++i) body += "</g>";
    return body + "</corvane>";
}

// Elements nested `levels` deep through entities, each wrapping the one before: the
// document text itself is shallow.
std::string entityNesting(int levels) {
    std::string entities = "<!ENTITY e0 '" + kSuccess + "'>\n";
    for (int i = 1; i <= levels; ++i)
        entities += "<!ENTITY e" + std::to_string(i) + " '<g>&e" + std::to_string(i - 1) + ";</g>'>\n";
    return grammar(entities) + "<corvane>&e" + std::to_string(levels) + ";</corvane>";
}

// Each level refers ten times to the one below: 10^9 copies of the innermost text.
std::string entityBomb() {
    std::string entities = "<!ENTITY a0 \"lollollollollollollollollollollol\">\n";
    for (int i = 1; i <= 9; ++i) {
        entities += "<!ENTITY a" + std::to_string(i) + " \"";
        for (int k = 0; k < 10; ++k) entities += "&a" + std::to_string(i - 1) + ";";
        entities += "\">\n";
    }
    return grammar(entities) + "<corvane>" + kSuccess + "<message>&a9;</message></corvane>";
}

std::string externalEntity(const std::string& systemId) {
    return grammar("<!ENTITY secret SYSTEM \"" + systemId + "\">\n") + "<corvane>" + kSuccess +
           "<message>&secret;</message></corvane>";
}

// The peer a case talks to: the center host to use and the user name to send.
struct Peer {
    std::string host;
    std::string user = "u";
};

class HostileCenterTest : public ::testing::Test {
public:
    void SetUp() override {
        corvane::testing::prepareCenterTest();
        ASSERT_TRUE(center_.start());
        // Stands at a loopback URL that hostile documents point to; nothing may call it.
        bystander_ = std::make_unique<RawServer>("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", false);
        ASSERT_TRUE(bystander_->start());
    }

    // A raw peer on loopback; `tune` sets its extras before it starts.
    Peer raw(std::string reply, bool holdOpen, const std::function<void(RawServer&)>& tune = {}) {
        auto server = std::make_unique<RawServer>(std::move(reply), holdOpen);
        if (tune) tune(*server);
        EXPECT_TRUE(server->start());
        Peer peer{"127.0.0.1:" + std::to_string(server->port())};
        raws_.push_back(std::move(server));
        return peer;
    }

    // A user of the substitute center whose reply is `body`, sent with `answer`.
    Peer centerUser(const std::string& name, std::optional<std::string> body, tools::Answer answer = {}) {
        tools::CenterUser user;
        user.reply.body = std::move(body);
        user.answer = answer;
        center_.setUser(name, user);
        return {center_.hostText(), name};
    }

    // A user whose generated reply is adjusted by `edit`.
    Peer centerReply(const std::string& name, const std::function<void(tools::AuthReply&)>& edit) {
        tools::CenterUser user;
        edit(user.reply);
        center_.setUser(name, user);
        return {center_.hostText(), name};
    }

    std::string bystanderUrl(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(bystander_->port()) + path;
    }

    FakeCenter center_;
    std::unique_ptr<RawServer> bystander_;
    std::vector<std::unique_ptr<RawServer>> raws_;
};

enum class Match { Exact, Prefix, Contains };

struct HostileCase {
    const char* name;
    std::function<Peer(HostileCenterTest&)> peer;
    uintptr_t wParam;
    intptr_t code;          // lParam
    uint32_t errorNumber;   // checked when not 0
    std::string text;       // the error text the user sees
    Match match;
    const char* mustNotContain = nullptr;  // e.g. a piece of an outside file
};

// The error text shortened for the summary table: the XML reading failure by its message
// number and the parser's diagnostic.
std::string summary(std::string text) {
    if (text.rfind(kReadXmlError, 0) == 0) text = "11101 [" + text.substr(kReadXmlError.size());
    text = text.substr(0, text.find('\n'));
    return text.size() > 100 ? text.substr(0, 97) + "..." : text;
}

TEST_F(HostileCenterTest, EveryHostilePeerEndsInItsMessageWithinTheTimeOut) {
    const HttpOptions options = corvane::testing::testHttpOptions();
    const auto bound = options.stallTimeout + std::chrono::seconds(20);
    const std::string passwdPiece = "root:";

    // The stall rows take a few seconds longer than the stall time-out: libcurl judges the
    // transfer speed over a window of about five seconds, which still holds the request's
    // own bytes (or the first half of the body) when the peer falls silent.
    const HostileCase cases[] = {
        {"stall before headers", [](HostileCenterTest& t) { return t.raw("", true); },
         0, AUTH_NO_HOST, ERROR_INTERNET_TIMEOUT, loadString(12005), Match::Exact},
        // Status, headers and half the body, then silence: the body read fails and the
        // error text stays as it was (empty for a fresh client).
        {"stall mid-body",
         [](HostileCenterTest& t) {
             tools::Answer answer;
             answer.stallInBody = true;
             return t.centerUser("midbody", std::nullopt, answer);
         },
         0, AUTH_READ_FAILED, 12002, "The server response is too late.", Match::Prefix},
        {"reset before headers", [](HostileCenterTest& t) { return t.raw("", false, [](RawServer& s) { s.endWithReset(); }); },
         0, AUTH_NO_HOST, ERROR_INTERNET_CONNECTION_RESET, loadString(12004), Match::Exact},
        {"reset after headers",
         [](HostileCenterTest& t) {
             return t.raw("HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nContent-Length: 4000\r\n\r\n<?xml", false,
                          [](RawServer& s) { s.endWithReset(); });
         },
         0, AUTH_READ_FAILED, 12031, "The connection of server path has been initialized.", Match::Prefix},
        {"status 500",
         [](HostileCenterTest& t) {
             tools::Answer answer;
             answer.status = 500;
             return t.centerUser("status500", "<html>Internal Server Error</html>", answer);
         },
         0, AUTH_BAD_STATUS, 0, "SERVER ERROR", Match::Exact},
        {"status 302 to a loopback URL",
         [](HostileCenterTest& t) {
             tools::Answer answer;
             answer.status = 302;
             answer.location = t.bystanderUrl("/redirected");
             return t.centerUser("status302", std::nullopt, answer);
         },
         0, AUTH_BAD_STATUS, 0, "SERVER ERROR", Match::Exact},
        {"100 MiB body (streamed)",
         [](HostileCenterTest& t) {
             return t.raw("HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nContent-Length: " + std::to_string(kHugeBody) +
                              "\r\n\r\n",
                          false, [](RawServer& s) { s.streamFiller(kHugeBody); });
         },
         0, AUTH_READ_FAILED, 12030, "The server path has been refused.", Match::Prefix},
        {"invalid UTF-8 in the XML",
         [](HostileCenterTest& t) {
             return t.centerReply("utf8", [](tools::AuthReply& r) { r.message = "caf\xC3\x28 \xFF\xFE end"; });
         },
         0, AUTH_REPLY_REJECTED, 0, kReadXmlError + "Fatal Error at (line ", Match::Prefix},
        // Deep nesting used to take time growing with the square of the depth and then
        // overflow the stack; the client now refuses more than 1000 levels.
        {"100 000 nested elements", [](HostileCenterTest& t) { return t.centerUser("deep", deepNesting(100000)); },
         0, AUTH_REPLY_REJECTED, 0, "):The elements are nested more than 1000 levels deep]", Match::Contains},
        {"2 000 levels built by nested entities", [](HostileCenterTest& t) { return t.centerUser("deepentity", entityNesting(2000)); },
         0, AUTH_REPLY_REJECTED, 0, "nested more than 1000 levels deep]", Match::Contains},
        {"998 nested elements (a legitimate depth)",
         [](HostileCenterTest& t) { return t.centerUser("notdeep", deepNesting(998)); }, 1, 0, 0, "", Match::Exact},
        {"entity bomb", [](HostileCenterTest& t) { return t.centerUser("bomb", entityBomb()); },
         0, AUTH_REPLY_REJECTED, 0, kReadXmlError, Match::Prefix},
        {"external entity /etc/passwd",
         [](HostileCenterTest& t) { return t.centerUser("passwd", externalEntity("file:///etc/passwd")); },
         0, AUTH_REPLY_REJECTED, 0, "not allowed: file:///etc/passwd", Match::Contains, "root:"},
        {"external entity ../ up to /etc/passwd",
         [](HostileCenterTest& t) {
             std::string up;
             for (int i = 0; i < 40; ++i) up += "../";
             return t.centerUser("passwd2", externalEntity(up + "etc/passwd"));
         },
         0, AUTH_REPLY_REJECTED, 0, "not allowed: ../../", Match::Contains, "root:"},
        {"external entity at a loopback URL",
         [](HostileCenterTest& t) { return t.centerUser("urlentity", externalEntity(t.bystanderUrl("/entity"))); },
         0, AUTH_REPLY_REJECTED, 0, "not allowed: http://127.0.0.1:", Match::Contains},
        {"external parameter entity at a loopback URL",
         [](HostileCenterTest& t) {
             return t.centerUser("urlparam", grammar("<!ENTITY % remote SYSTEM \"" + t.bystanderUrl("/param") +
                                                     "\">\n%remote;\n") +
                                                 "<corvane>" + kSuccess + "</corvane>");
         },
         0, AUTH_REPLY_REJECTED, 0, "not allowed: http://127.0.0.1:", Match::Contains},
        {"external DTD at a loopback URL",
         [](HostileCenterTest& t) {
             return t.centerUser("urldtd", "<!DOCTYPE corvane SYSTEM \"" + t.bystanderUrl("/reply.dtd") +
                                               "\"><corvane>" + kSuccess + "</corvane>");
         },
         0, AUTH_REPLY_REJECTED, 0, "not allowed: http://127.0.0.1:", Match::Contains},
        {"schema location at a loopback URL",
         [](HostileCenterTest& t) {
             return t.centerUser("urlschema",
                                 "<corvane xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                                 "xsi:noNamespaceSchemaLocation=\"" +
                                     t.bystanderUrl("/reply.xsd") + "\">" + kSuccess + "</corvane>");
         },
         0, AUTH_REPLY_REJECTED, 0, "not allowed: http://127.0.0.1:", Match::Contains},
        {"no grammar",
         [](HostileCenterTest& t) { return t.centerReply("bare", [](tools::AuthReply& r) { r.withGrammar = false; }); },
         0, AUTH_REPLY_REJECTED, 0, kReadXmlError + "Error at (line ", Match::Prefix},
        {"empty 200 reply", [](HostileCenterTest& t) { return t.centerUser("empty", std::string()); },
         0, AUTH_REPLY_REJECTED, 0, kReadXmlError, Match::Prefix},
        {"binary garbage, not HTTP",
         [](HostileCenterTest& t) {
             return t.raw(std::string("\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03\x00\xff\r\n\r\n", 17), false);
         },
         0, AUTH_NO_STATUS, 0, "COMMUNICATION ERROR (11)", Match::Exact},
    };

    std::vector<std::string> table;
    for (const HostileCase& c : cases) {
        SCOPED_TRACE(c.name);
        Peer peer = c.peer(*this);
        QueueTarget target;
        auto auth = std::make_unique<CenterAuthenticator>();
        auth->SetHttpOptions(options);

        Clock::time_point begin = Clock::now();
        ASSERT_TRUE(auth->Start(peer.user, "pw", peer.host, center_.authPath, &target));
        std::optional<PostedMessage> result = target.nextOf(MSG_AUTH_RESULT, bound);
        double seconds = std::chrono::duration<double>(Clock::now() - begin).count();
        ASSERT_TRUE(result.has_value()) << "no result within " << bound.count() << " s";

        Clock::time_point stopBegin = Clock::now();
        EXPECT_TRUE(auth->Stop());
        EXPECT_LT(Clock::now() - stopBegin, corvane::testing::kPromptStop);
        EXPECT_FALSE(auth->IsRunning());
        EXPECT_TRUE(target.drain().empty()) << "exactly one result";

        EXPECT_EQ(result->wParam, c.wParam);
        EXPECT_EQ(result->lParam, c.code);
        if (c.errorNumber != 0) {
            EXPECT_EQ(auth->LastErrorNumber(), c.errorNumber);
        }
        const std::string& text = auth->LastErrorText();
        switch (c.match) {
            case Match::Exact: EXPECT_EQ(text, c.text); break;
            case Match::Prefix: EXPECT_EQ(text.rfind(c.text, 0), 0u) << text; break;
            case Match::Contains: EXPECT_NE(text.find(c.text), std::string::npos) << text; break;
        }
        if (c.mustNotContain) {
            EXPECT_EQ(text.find(c.mustNotContain), std::string::npos) << text;
        }
        if (result->wParam == 1) {
            EXPECT_TRUE(auth->IsSuccess());
            EXPECT_TRUE(auth->IsStaticAddress());
        }

        std::string outcome = result->wParam == 1 ? std::string("accepted")
                                                  : "code " + std::to_string(result->lParam);
        if (c.errorNumber != 0) outcome += " (" + std::to_string(auth->LastErrorNumber()) + ")";
        outcome += text.empty() ? std::string(", no text") : ", \"" + summary(text) + "\"";
        char secondsText[32];
        std::snprintf(secondsText, sizeof secondsText, "%.2f", seconds);
        table.push_back(std::string(c.name) + " | " + outcome + " | " + secondsText);
    }

    // The huge body was cut at the cap: the peer could not write much more than the cap
    // plus what the socket buffers hold.
    for (const auto& server : raws_) EXPECT_LT(server->bytesSent(), kHugeBody / 2);
    // No document made the client fetch anything, and the redirect was not followed.
    EXPECT_EQ(bystander_->connections(), 0);

    std::printf("case | outcome | seconds\n");
    for (const std::string& row : table) std::printf("%s\n", row.c_str());
}

// Stop (or the destructor) while the request hangs with no time-out in sight ends the
// worker promptly and leaves exactly one result. The mid-body case is
// StopWhileReadingEndsPromptlyAndReportsWhatWasRead in CenterAuthenticatorTest.cpp.
TEST_F(HostileCenterTest, StopWhileThePeerHangsReturnsPromptly) {
    struct Case {
        const char* name;
        const char* reply;
        bool destroy;  // end through the destructor instead of Stop
    } cases[] = {
        {"silent before headers, Stop", "", false},
        {"silent before headers, destructor", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RawServer silent(c.reply, true);
        ASSERT_TRUE(silent.start());
        QueueTarget target;
        auto auth = std::make_unique<CenterAuthenticator>();
        HttpOptions options = corvane::testing::testHttpOptions();
        options.stallTimeout = std::chrono::seconds(600);  // only Stop can end this request
        auth->SetHttpOptions(options);
        ASSERT_TRUE(auth->Start("u", "pw", "127.0.0.1:" + std::to_string(silent.port()), center_.authPath, &target));
        for (int i = 0; i < 600 && silent.connections() == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ASSERT_EQ(silent.connections(), 1);

        Clock::time_point begin = Clock::now();
        if (c.destroy) {
            auth.reset();
        } else {
            EXPECT_TRUE(auth->Stop());
            EXPECT_FALSE(auth->IsRunning());
        }
        EXPECT_LT(Clock::now() - begin, corvane::testing::kPromptStop);

        std::vector<PostedMessage> posted = target.drain();
        ASSERT_EQ(posted.size(), 1u);
        EXPECT_EQ(posted[0].message, MSG_AUTH_RESULT);
        EXPECT_EQ(posted[0].wParam, 0u);
        EXPECT_EQ(posted[0].lParam, AUTH_NO_HOST);
        if (auth) {
            EXPECT_EQ(auth->LastErrorNumber(), ERROR_INTERNET_OPERATION_CANCELLED);
        }
    }
}

}  // namespace
}  // namespace corvane
