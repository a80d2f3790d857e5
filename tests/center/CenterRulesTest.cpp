// The small rules every center request relies on: form encoding, candidate hosts, host
// texts, cookies and error texts.
#include <gtest/gtest.h>

#include "base/BuildSettings.h"
#include "base/Strings.h"
#include "center/CenterAuthenticator.h"
#include "center/CenterErrorText.h"
#include "center/CenterHosts.h"
#include "center/FormEncoding.h"

namespace corvane {
namespace {

// Only letters, digits and - . _ ~ pass through unchanged. Every other byte becomes %XX in
// upper-case hex, a space included, which gives %20 and not +.
TEST(FormEncodingTest, EncodesEverythingButUnreservedCharacters) {
    EXPECT_EQ(FormEncode("abcXYZ019-._~"), "abcXYZ019-._~");
    EXPECT_EQ(FormEncode("a&b=c+d%e f"), "a%26b%3Dc%2Bd%25e%20f");
    EXPECT_EQ(FormEncode("\xED\x95\x9C"), "%ED%95%9C");  // UTF-8 bytes of 한
    // Built with an explicit length of 2, so the NUL byte is part of the string and is encoded
    // too.
    EXPECT_EQ(FormEncode(std::string("\0\n", 2)), "%00%0A");
    // Encoded name=value pairs are joined with & in the order given.
    EXPECT_EQ(FormBody({{"username", "a b"}, {"password", "&="}}), "username=a%20b&password=%26%3D");
}

// The three built-in hosts are listed starting at the configured one and wrapping round. For
// example, h[1] gives h[1], h[2], h[0].
TEST(CenterHostsTest, BuiltInHostsRotateFromTheConfiguredOne) {
    const auto& h = build::kCenterHosts;
    using V = std::vector<std::string>;
    EXPECT_EQ(CandidateHosts(h[0]), (V{std::string(h[0]), std::string(h[1]), std::string(h[2])}));
    EXPECT_EQ(CandidateHosts(h[1]), (V{std::string(h[1]), std::string(h[2]), std::string(h[0])}));
    EXPECT_EQ(CandidateHosts(h[2]), (V{std::string(h[2]), std::string(h[0]), std::string(h[1])}));
    // Letter case counts: a host that differs only in case is not built in.
    std::string upper(h[1]);
    // Cast to unsigned char first, since toupper is undefined for negative char values.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // A host that is not built in yields a list holding only itself.
    EXPECT_EQ(CandidateHosts(upper), V{upper});
    EXPECT_FALSE(IsBuiltInCenterHost(upper));
    EXPECT_EQ(CandidateHosts("10.1.1.1"), V{"10.1.1.1"});
}

// A name or IPv4 address is accepted, with an optional port from 1 to 65535. Paths, user info,
// queries, fragments, a scheme, spaces, a leading - or ., brackets, and an empty, zero, too large
// or repeated port are refused.
TEST(CenterHostsTest, OnlyPlainHostTextsMakeAnAddress) {
    for (const char* ok : {"auth.example.net", "10.0.0.1", "127.0.0.1:8080", "a-b.c", "LOCALHOST:1"})
        EXPECT_TRUE(IsValidHostText(ok)) << ok;
    for (const char* bad : {"", "a/b", "user@host", "host?x", "host#x", "host:", "host:0", "host:65536",
                            "host:80:81", "a b", "-lead", ".lead", "http://host", "[::1]"})
        EXPECT_FALSE(IsValidHostText(bad)) << bad;
    EXPECT_EQ(CenterUrl("h", "/client_auth.php"), "http://h/client_auth.php");
    EXPECT_EQ(CenterUrl("h:81", "auth.php"), "http://h:81/auth.php");
}

TEST(CookiePairTest, TakesTheNameAndValueBeforeTheAttributes) {
    // Keeps the text before the first semicolon, trimmed. An empty value stays as "SID=".
    EXPECT_EQ(CookiePair("SID=abc; path=/; HttpOnly"), "SID=abc");
    EXPECT_EQ(CookiePair("  SID=abc  "), "SID=abc");
    EXPECT_EQ(CookiePair("SID="), "SID=");
    EXPECT_EQ(CookiePair(""), "");
}

TEST(BuildErrorTextTest, NetworkFailuresHaveTheirMessages) {
    setLanguage(Language::English);
    // Each listed code maps to its own string id, from 12001 to 12005.
    EXPECT_EQ(BuildErrorText(12007), loadString(12001));
    EXPECT_EQ(BuildErrorText(12029), loadString(12002));
    EXPECT_EQ(BuildErrorText(12030), loadString(12003));
    EXPECT_EQ(BuildErrorText(12031), loadString(12004));
    EXPECT_EQ(BuildErrorText(12002), loadString(12005));
    EXPECT_NE(loadString(12005).find("(12002)"), std::string::npos);
    // An unlisted code without a message falls back to "ErrorCode:" plus the number.
    EXPECT_EQ(BuildErrorText(12017), "ErrorCode:12017");
    // The newline is dropped, not turned into a space, and the code is appended in brackets.
    EXPECT_EQ(BuildErrorText(12004, "Bad thing\nhappened"), "Bad thinghappened(12004)");
}

// Every listed id must be found in each of the three languages.
TEST(BuildErrorTextTest, EveryLanguageHasTheCenterTexts) {
    for (unsigned id : {2502u, 2503u, 2504u, 2505u, 11101u, 11208u, 11209u, 11501u, 12001u, 12002u, 12003u,
                        12004u, 12005u, 12101u, 12102u, 12103u})
        for (Language language : {Language::English, Language::Korean, Language::Chinese})
            EXPECT_TRUE(findString(id, language).has_value()) << id << " in " << static_cast<int>(language);
}

}  // namespace
}  // namespace corvane
