// The center's reply document: acceptance, grammar loading rules and every accessor, on the
// real validating parser.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "base/Strings.h"
#include "center/CenterReply.h"

namespace corvane {
namespace {

namespace fs = std::filesystem;

// Internal grammar that withGrammar puts in front of each test body, so the validating parser can
// accept it. It declares every element and attribute the tests use. An element left out of it,
// such as extra, makes validation fail, and because group is ANY, the groups can nest to any
// depth.
const char* kGrammar = R"(<!DOCTYPE reply [
<!ELEMENT reply ANY>
<!ELEMENT group ANY>
<!ELEMENT success EMPTY>
<!ELEMENT error (#PCDATA)>
<!ATTLIST error code CDATA #IMPLIED href CDATA #IMPLIED>
<!ELEMENT info EMPTY>
<!ATTLIST info lastlogin CDATA #IMPLIED expires CDATA #IMPLIED ip-type CDATA #IMPLIED ipaddr CDATA #IMPLIED>
<!ELEMENT server EMPTY>
<!ATTLIST server name CDATA #IMPLIED limited CDATA #IMPLIED>
<!ELEMENT note ANY>
<!ATTLIST note no CDATA #IMPLIED date CDATA #IMPLIED href CDATA #IMPLIED subject CDATA #IMPLIED force CDATA #IMPLIED color CDATA #IMPLIED>
<!ELEMENT message (#PCDATA)>
<!ELEMENT b (#PCDATA)>
]>
)";

// The DOCTYPE comes before the root element, as the grammar must. A body with no grammar at all is
// rejected, as the "no grammar at all" case shows.
std::string withGrammar(const std::string& root) { return std::string(kGrammar) + root; }

// A success reply is accepted only if it also carries this static-address info element. Dynamic or
// missing info is rejected.
const std::string kStatic = R"(<info ip-type="static" ipaddr="10.1.2.3"/>)";

// Returns the local calendar date shifted by whole days, as YYYY-MM-DD. For example, -1 gives
// yesterday. The 16-byte buffer holds the 10 characters plus the terminator.
std::string localDate(int daysAhead) {
    std::time_t t = std::time(nullptr) + static_cast<std::time_t>(daysAhead) * 86400;
    std::tm tm{};
    localtime_r(&t, &tm);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &tm);
    return text;
}

// Each test gets its own new temporary folder, passed to CenterReply as the only folder from which
// external grammars may be read. English is set so that rejected replies carry the English error
// texts the tests match.
class CenterReplyTest : public ::testing::Test {
protected:
    void SetUp() override {
        setLanguage(Language::English);
        // mkdtemp replaces the XXXXXX in place, so afterwards pattern holds the created folder's
        // path. A failed ASSERT in SetUp stops the test before the reply object is built.
        char pattern[] = "/tmp/center-reply-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        reply_ = std::make_unique<CenterReply>(folder_.string());
    }
    void TearDown() override {
        // The reply object is destroyed before its folder is removed.
        reply_.reset();
        fs::remove_all(folder_);
    }
    // The temporary stream is flushed and closed at the end of the statement, so the file is
    // complete before any parse reads it.
    void writeFile(const fs::path& path, const std::string& text) { std::ofstream(path) << text; }

    fs::path folder_;
    std::unique_ptr<CenterReply> reply_;
};

// Which replies are accepted, and the error text of the rejected ones.
struct AcceptanceCase {
    const char* name;
    std::string body;
    // The result ParseReply must return for this body.
    bool accepted;
    const char* errorStart;  // expected start of the error text when rejected
};

// A success reply needs static-address info, an error reply needs none, and every body needs the
// grammar and must be well formed.
TEST_F(CenterReplyTest, AcceptsOnlyValidRepliesWithStaticAddressOnSuccess) {
    // The expected prefix stops at "[", so the rejected cases check only the start of the parser's
    // message and not its position details.
    const std::string rejectedXml = "An error has been detected during the reading of XML file.\n[";
    const AcceptanceCase cases[] = {
        {"success with static address", withGrammar("<reply><success/>" + kStatic + "</reply>"), true, ""},
        {"success, dynamic address",
         withGrammar(R"(<reply><success/><info ip-type="dynamic" ipaddr="10.1.2.3"/></reply>)"), false,
         "It is a dedicated connection wizard"},
        {"success without info", withGrammar("<reply><success/></reply>"), false, "It is a dedicated"},
        {"error without success", withGrammar(R"(<reply><error code="Expired">gone</error></reply>)"), true, ""},
        {"no grammar at all", R"(<reply><success/><info ip-type="static"/></reply>)", false,
         "An error has been detected during the reading of XML file.\n[Error at (line 1, char "},
        {"undeclared element", withGrammar("<reply><success/>" + kStatic + "<extra/></reply>"), false,
         rejectedXml.c_str()},
        {"not well-formed", withGrammar("<reply><success></reply>"), false,
         "An error has been detected during the reading of XML file.\n[Fatal Error at (line "},
        {"empty body", "", false, rejectedXml.c_str()},
    };
    // A separate object per case, so no case sees the document or error left by the one before.
    for (const AcceptanceCase& c : cases) {
        CenterReply reply(folder_.string());
        EXPECT_EQ(reply.ParseReply(c.body), c.accepted) << c.name << ": " << reply.ErrorText();
        if (!c.accepted) {
            // rfind with position 0 can match only at offset 0, so this is a starts-with check on
            // the error text.
            EXPECT_EQ(reply.ErrorText().rfind(c.errorStart, 0), 0u) << c.name << ": " << reply.ErrorText();
        }
    }
}

// Fields are found below nested group elements, not only as direct children of reply.
TEST_F(CenterReplyTest, ReadsEveryFieldOfANestedReply) {
    std::string body = withGrammar(R"(<reply><group><group>
        <success/>
        <info lastlogin="2008-03-04 10:20:30" expires="2030-06-30" ip-type="static" ipaddr="192.168.7.9"/>
        </group>
        <server name="a.varnex.corvane.net"/>
        <server name="b.varnex.corvane.net" limited="false"/>
        <server name="c.varnex.corvane.net" limited="true"/>
        <message>Hello   there</message>
        <note no=" 42x" date="2008-01-02" href="http://n/1" subject="First" color="#0000FF">line one
            line   two<b>bold</b> tail</note>
        <note force="false" color="0000FF"></note>
        <note force="yes" color="zz"/>
        </group></reply>)");
    ASSERT_TRUE(reply_->ParseReply(body)) << reply_->ErrorText();

    EXPECT_TRUE(reply_->IsSuccess());
    // With no error element, the code is Unknown and the text is empty.
    EXPECT_EQ(reply_->GetErrorCode(), Unknown);
    EXPECT_EQ(reply_->GetErrorText(), "");
    EXPECT_TRUE(reply_->IsStaticAddress());
    // Compared with inet_addr, so the address is in network byte order.
    EXPECT_EQ(reply_->GetStaticAddress(), inet_addr("192.168.7.9"));
    // The message text keeps its inner runs of spaces, unlike the error text, which is collapsed.
    EXPECT_EQ(reply_->GetNoticeMessage(), "Hello   there");

    std::vector<std::string> all, unlimited;
    // True lists every server. False drops those with limited="true" and keeps both the one
    // without the attribute and the one with "false".
    reply_->GetServerNames(all, true);
    reply_->GetServerNames(unlimited, false);
    EXPECT_EQ(all, (std::vector<std::string>{"a.varnex.corvane.net", "b.varnex.corvane.net", "c.varnex.corvane.net"}));
    EXPECT_EQ(unlimited, (std::vector<std::string>{"b.varnex.corvane.net"}));

    ASSERT_EQ(reply_->GetNoteCount(), 3u);
    auto first = reply_->GetNote(0);
    ASSERT_TRUE(first);
    // no=" 42x" reads as 42: the leading space and trailing letters are ignored. A missing no
    // gives 0, as the second note shows.
    EXPECT_EQ(first->number, 42);
    EXPECT_EQ(first->subject, "First");
    EXPECT_EQ(first->link, "http://n/1");
    EXPECT_EQ(first->date, "2008-01-02");
    // The first note has no force attribute yet is forced, so a missing force counts as forced.
    // "false" clears it and "yes" sets it.
    EXPECT_TRUE(first->forced);
    // "#0000FF" and "0000FF" both give 0x0000FF, while the unreadable "zz" gives 0.
    EXPECT_EQ(first->colour, 0x0000FFu);
    EXPECT_EQ(first->text, "line one line two");  // up to the first child element
    auto second = reply_->GetNote(1);
    EXPECT_FALSE(second->forced);
    EXPECT_EQ(second->colour, 0x0000FFu);
    EXPECT_EQ(second->text, "");
    EXPECT_EQ(second->number, 0);
    auto third = reply_->GetNote(2);
    EXPECT_TRUE(third->forced);
    EXPECT_EQ(third->colour, 0u);
    // An index past the last note gives a null pointer.
    EXPECT_EQ(reply_->GetNote(3), nullptr);

    CenterDate last;
    ASSERT_TRUE(reply_->GetLastLogin(last));
    EXPECT_EQ(last.year, 2008);
    EXPECT_EQ(last.month, 3);
    EXPECT_EQ(last.day, 4);
    EXPECT_EQ(last.hour, 10);
    EXPECT_EQ(last.minute, 20);
    EXPECT_EQ(last.second, 30);
    EXPECT_EQ(last.dayOfWeek, 2);  // a Tuesday
    // Only the start of the text is checked.
    EXPECT_EQ(reply_->GetLastLoginText().rfind("Last connected time: ", 0), 0u);
    CenterDate expiry = reply_->GetExpiry();
    EXPECT_EQ(expiry.year, 2030);
    EXPECT_EQ(expiry.month, 6);
    EXPECT_EQ(expiry.day, 30);
    // An expiry given as a date only reads as the last second of that day, 23:59:59.
    EXPECT_EQ(expiry.hour, 23);
    EXPECT_EQ(expiry.minute, 59);
    EXPECT_EQ(expiry.second, 59);
    // 2030 lies far beyond the seven-day window.
    EXPECT_FALSE(reply_->IsExpiringSoon());
}

// Code names match with letter case: "expired", an unlisted name such as "Locked", or no code at
// all each give Unknown.
TEST_F(CenterReplyTest, ErrorRepliesGiveCodeTextAndLink) {
    struct Case {
        const char* attribute;
        CenterErrorCode code;
    } cases[] = {
        {R"(code="NoSuchUser")", NoSuchUser},       {R"(code="AlreadyConnected")", AlreadyConnected},
        {R"(code="InvalidPassword")", InvalidPassword}, {R"(code="Expired")", Expired},
        {R"(code="Stopped")", Stopped},             {R"(code="Disabled")", Disabled},
        {R"(code="UseNewVersion")", UseNewVersion}, {R"(code="Locked")", Unknown},
        {R"(code="expired")", Unknown},             {"", Unknown},
    };
    for (const Case& c : cases) {
        // The error text carries tabs, CR LF, runs of spaces and trailing spaces. GetErrorText
        // returns it collapsed to single spaces and trimmed.
        std::string body = withGrammar(std::string("<reply><error ") + c.attribute +
                                       " href=\"http://c/help\">\n\tThe  account\r\n is   gone.  </error></reply>");
        // The fixture's one object parses every case, each parse replacing the document before it.
        ASSERT_TRUE(reply_->ParseReply(body)) << c.attribute << ": " << reply_->ErrorText();
        EXPECT_FALSE(reply_->IsSuccess());
        EXPECT_EQ(reply_->GetErrorCode(), c.code) << c.attribute;
        EXPECT_EQ(reply_->GetErrorText(), "The account is gone.");
        EXPECT_EQ(reply_->GetErrorLink(), "http://c/help");
    }
}

// An error reply with no info, server, note or message element.
TEST_F(CenterReplyTest, MissingFieldsGiveTheirDefaults) {
    ASSERT_TRUE(reply_->ParseReply(withGrammar(R"(<reply><error code="Stopped"/></reply>)")));
    std::vector<std::string> names;
    reply_->GetServerNames(names, true);
    EXPECT_TRUE(names.empty());
    EXPECT_EQ(reply_->GetNoteCount(), 0u);
    EXPECT_EQ(reply_->GetNoticeMessage(), "");
    EXPECT_FALSE(reply_->IsStaticAddress());
    EXPECT_EQ(reply_->GetStaticAddress(), 0u);
    CenterDate date;
    EXPECT_FALSE(reply_->GetLastLogin(date));
    EXPECT_EQ(reply_->GetLastLoginText(), "Your log-in is the first time.");
    // No expiry: the UTC clock's date, 0 days left, so "soon".
    CenterDate expiry = reply_->GetExpiry();
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    EXPECT_EQ(expiry.year, utc.tm_year + 1900);
    // With no expiry, the days left counted from now come to 0.
    EXPECT_EQ(reply_->DaysLeft(now), 0);
    EXPECT_TRUE(reply_->IsExpiringSoon());
}

// The last-login text is range-checked field by field: month 13, year 1899, February 31, hour 24
// and minute 60 each make GetLastLogin return false, as if the attribute were missing.
TEST_F(CenterReplyTest, DatesOutOfRangeCountAsMissing) {
    struct Case {
        const char* lastLogin;
        bool valid;
    } cases[] = {
        {"2008-12-01 10:00:00", true},  {"2008-13-01 10:00:00", false}, {"1899-01-01 00:00:00", false},
        {"2008-02-31 10:00:00", false}, {"2008-01-01 24:00:00", false}, {"2008-01-01 10:60:00", false},
        {"2008-01-01", true /* missing time reads as 00:00:00 */}, {"garbage", false},
    };
    for (const Case& c : cases) {
        std::string body = withGrammar(std::string("<reply><info lastlogin=\"") + c.lastLogin + "\"/></reply>");
        ASSERT_TRUE(reply_->ParseReply(body));
        CenterDate date;
        EXPECT_EQ(reply_->GetLastLogin(date), c.valid) << c.lastLogin;
    }
}

// The window runs from 0 to 7 days ahead inclusive. Day 8 and yesterday are both outside it.
TEST_F(CenterReplyTest, ExpiringSoonCoversSevenDaysAheadButNotEightOrThePast) {
    struct Case {
        int daysAhead;
        bool soon;
    } cases[] = {{0, true}, {7, true}, {8, false}, {-1, false}, {30, false}};
    for (const Case& c : cases) {
        // localDate is used so the expiry day matches the local calendar the days are counted on.
        std::string body = withGrammar("<reply><info expires=\"" + localDate(c.daysAhead) + "\"/></reply>");
        ASSERT_TRUE(reply_->ParseReply(body));
        EXPECT_EQ(reply_->IsExpiringSoon(), c.soon) << c.daysAhead;
    }
}

TEST_F(CenterReplyTest, ExpiryNoteAnnouncesTheDaysLeft) {
    ASSERT_TRUE(reply_->ParseReply(withGrammar("<reply><info expires=\"" + localDate(5) + "\"/></reply>")));
    // Expiry is five local days ahead, so the note must announce 5.
    auto note = reply_->MakeExpiryNote("auth.example.net");
    // The made-up note is numbered -1, while a center note without no reads as 0.
    EXPECT_EQ(note->number, -1);
    EXPECT_EQ(note->subject, "5 remains for the use.");
    EXPECT_NE(note->text.find(". 5 remains. To prolong date"), std::string::npos) << note->text;
    EXPECT_EQ(note->text.rfind("You cannot use the CORVANE service after ", 0), 0u);
    EXPECT_EQ(note->link, "http://auth.example.net");
    EXPECT_EQ(note->colour, 0xFF1122u);
    EXPECT_TRUE(note->forced);
    // 19 is the length of a "YYYY-MM-DD HH:MM:SS" text.
    EXPECT_EQ(note->date.size(), 19u);
}

// A grammar named relative to the program folder and lying inside it is read and validates the
// body.
TEST_F(CenterReplyTest, ExternalGrammarIsReadOnlyFromTheProgramFolder) {
    writeFile(folder_ / "reply.dtd",
              "<!ELEMENT reply (success|info)*><!ELEMENT success EMPTY><!ELEMENT info EMPTY>"
              "<!ATTLIST info ip-type CDATA #IMPLIED ipaddr CDATA #IMPLIED>");
    const std::string body = R"(<reply><success/><info ip-type="static" ipaddr="1.2.3.4"/></reply>)";
    EXPECT_TRUE(reply_->ParseReply("<!DOCTYPE reply SYSTEM \"reply.dtd\">" + body)) << reply_->ErrorText();

    // The same grammar outside the folder, through a path, a file URL or the network.
    fs::path outside = folder_.parent_path() / (folder_.filename().string() + "-outside.dtd");
    writeFile(outside, "<!ELEMENT reply ANY><!ELEMENT success EMPTY><!ELEMENT info ANY>");
    // A relative path leaving the folder, an absolute path, a file URL, an http URL and a system
    // file are each refused.
    const std::string refused[] = {
        "../" + outside.filename().string(),
        outside.string(),
        "file://" + outside.string(),
        "http://127.0.0.1:9/reply.dtd",
        "/etc/passwd",
    };
    for (const std::string& id : refused) {
        // Each refusal fails the parse and names the exact system id in the error text.
        EXPECT_FALSE(reply_->ParseReply("<!DOCTYPE reply SYSTEM \"" + id + "\">" + body)) << id;
        EXPECT_NE(reply_->ErrorText().find("The reply refers to an outside resource that is not allowed: " + id),
                  std::string::npos)
            << reply_->ErrorText();
    }
    // Removed here because TearDown removes only the test folder.
    fs::remove(outside);
}

// An external entity declared in the internal subset is held to the same folder rule as an
// external grammar.
TEST_F(CenterReplyTest, ExternalEntityOutsideTheFolderIsRefused) {
    std::string body = R"(<!DOCTYPE reply [
<!ELEMENT reply ANY><!ELEMENT message (#PCDATA)>
<!ENTITY secret SYSTEM "/etc/hostname">
]><reply><message>&secret;</message></reply>)";
    EXPECT_FALSE(reply_->ParseReply(body));
    EXPECT_NE(reply_->ErrorText().find("not allowed: /etc/hostname"), std::string::npos) << reply_->ErrorText();
}

TEST_F(CenterReplyTest, EntityExpansionIsBounded) {
    // Each level refers ten times to the level below: 10^9 expansions in the end.
    std::string body = "<!DOCTYPE reply [<!ELEMENT reply ANY><!ELEMENT message (#PCDATA)>\n"
           "<!ENTITY a0 \"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\">\n";
    // Builds a1 to a9, each made of ten references to the level below. Expanding a9 would
    // therefore copy a0's text 10^9 times.
    for (int i = 1; i <= 9; ++i) {
        std::string refs;
        for (int k = 0; k < 10; ++k) refs += "&a" + std::to_string(i - 1) + ";";
        body += "<!ENTITY a" + std::to_string(i) + " \"" + refs + "\">\n";
    }
    body += "]><reply><message>&a9;</message></reply>";
    // The parse is refused with the usual XML-reading error prefix.
    EXPECT_FALSE(reply_->ParseReply(body));
    EXPECT_EQ(reply_->ErrorText().rfind("An error has been detected during the reading of XML file.", 0), 0u)
        << reply_->ErrorText();
}

// A failed parse leaves the earlier document in place, so its accessors still answer for it.
TEST_F(CenterReplyTest, ARejectedParseKeepsTheEarlierDocument) {
    ASSERT_TRUE(reply_->ParseReply(withGrammar("<reply><success/>" + kStatic + "</reply>")));
    EXPECT_FALSE(reply_->ParseReply("<broken"));
    EXPECT_TRUE(reply_->IsSuccess());
}

// One reply object keeps its parser from reply to reply: whatever the previous reply did to
// it (cut off by the depth limit, refused an entity, broke off at a fatal error), the next
// reply comes out exactly as from a new object.
TEST_F(CenterReplyTest, EveryReplyParsesAsOnANewObject) {
    const std::string good = withGrammar("<reply><success/>" + kStatic + "</reply>");
    std::string deep = withGrammar("<reply>");
    // 1200 nested groups that are never closed.
    for (int i = 0; i < 1200; ++i) deep += "<group>";
    // A good reply follows each kind of failure, so any state left behind would show up in the
    // next acceptance.
    const std::string bodies[] = {
        good,
        deep,
        good,
        R"(<!DOCTYPE reply [<!ELEMENT reply ANY><!ELEMENT message (#PCDATA)>
<!ENTITY secret SYSTEM "/etc/hostname">]><reply><message>&secret;</message></reply>)",
        withGrammar(R"(<reply><error code="Expired">gone</error></reply>)"),
        withGrammar("<reply><success></reply>"),
        withGrammar("<reply><success/>" + kStatic + "<extra/></reply>"),
        good,
        "",
        withGrammar(R"(<reply><success/><info ip-type="dynamic" ipaddr="10.1.2.3"/></reply>)"),
        good,
    };
    // One object parses every body in order, and a new object per body gives the expected outcome.
    CenterReply reused(folder_.string());
    int index = 0;
    for (const std::string& body : bodies) {
        SCOPED_TRACE(index++);
        CenterReply fresh(folder_.string());
        const bool accepted = fresh.ParseReply(body);
        EXPECT_EQ(reused.ParseReply(body), accepted);
        if (!accepted) {
            // For rejected bodies the whole error text must match, position details included.
            EXPECT_EQ(reused.ErrorText(), fresh.ErrorText());
        } else {
            EXPECT_EQ(reused.IsSuccess(), fresh.IsSuccess());
            EXPECT_EQ(reused.GetErrorText(), fresh.GetErrorText());
            EXPECT_EQ(reused.GetStaticAddress(), fresh.GetStaticAddress());
        }
    }
}

TEST(CollapseWhiteSpaceTest, CollapsesRunsAndTrims) {
    // Tabs, CR and LF count as white space. A run of them becomes one space, and the ends are
    // trimmed.
    EXPECT_EQ(CollapseWhiteSpace("  a\t\tb\r\nc  "), "a b c");
    // Text made only of white space collapses to an empty string.
    EXPECT_EQ(CollapseWhiteSpace(" \n\t "), "");
    EXPECT_EQ(CollapseWhiteSpace("x"), "x");
}

}  // namespace
}  // namespace corvane
