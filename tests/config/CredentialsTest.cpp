/*
 * Checks credential expiry parsing and formatting, then the document's credentials section: the
 * save switch, the list of saved user names with the last-used index, and finding, saving and
 * deleting entries, plus its password encryption. ScopedTimeZone pins TZ, so an expiry, which is
 * the local end of the stored day, gives fixed timestamps. SavedCredentials builds each document
 * from the default text with a test-chosen credentials section, writes it to the config path and
 * loads it. reload saves and loads again to show that changes survive the file. This fixture
 * starts and stops the XML library around each test itself.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "config/ConfigDocument.h"
#include "config/CredentialExpiry.h"
#include "config/PasswordCipher.h"
#include "config/Paths.h"
#include "config/XmlPlatform.h"
#include "base/Strings.h"
#include "support/ScriptedPrompt.h"

namespace corvane {
namespace {

namespace fs = std::filesystem;

// Sets TZ for one test and puts the previous one back.
class ScopedTimeZone {
public:
    // Remembers any previous TZ so the destructor can put it back. tzset makes the C time
    // functions take the new zone at once.
    explicit ScopedTimeZone(const char* tz) {
        if (const char* old = std::getenv("TZ")) old_ = old;
        setenv("TZ", tz, 1);
        tzset();
    }
    // Restores the old TZ, or removes it when there was none, so a zone set here never leaks into
    // later tests.
    ~ScopedTimeZone() {
        if (old_) setenv("TZ", old_->c_str(), 1);
        else unsetenv("TZ");
        tzset();
    }

private:
    // Empty when TZ was unset at construction.
    std::optional<std::string> old_;
};

// `expected` is empty for text the parser must reject.
struct ExpiryCase {
    const char* text;
    std::optional<int64_t> expected;
};

// Each accepted date maps to 23:59:59 local time on that day. For example, 2010-01-01 in CET, one
// hour ahead of UTC, ends at 22:59:59 UTC. Rejected texts cover year 1899, month 13 or 0, day 32
// or 0, an empty string, letters and a missing day. Day 30 of February is accepted and rolls into
// March.
TEST(CredentialExpiry, LocalEndOfTheStoredDay) {
    // Central European time with its summer time rule, written out so no zone data is needed.
    ScopedTimeZone zone("CET-1CEST,M3.5.0,M10.5.0/3");
    const ExpiryCase cases[] = {
        {"2010-01-01", 1262386799},  // 22:59:59 UTC in winter
        {"2010-07-01", 1278021599},  // 21:59:59 UTC in summer
        {"2010-03-28", 1269813599},  // the day summer time starts: already summer at 23:59:59
        {"2010-02-30", 1267570799},  // 2 March 2010, 23:59:59 CET
        {"1899-12-31", std::nullopt}, {"2010-13-01", std::nullopt}, {"2010-00-10", std::nullopt},
        {"2010-01-32", std::nullopt}, {"2010-01-00", std::nullopt}, {"", std::nullopt},
        {"abcd-ef-gh", std::nullopt}, {"2010-01", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseCredentialExpiry(c.text), c.expected) << c.text;
}

// In UTC, 2010-02-30 normalises to 2 March, and FormatExpiryDate prints the normalised date. A
// real leap day stays as it is. One second past 23:59:59 on 2 March formats as 3 March, so
// formatting uses the calendar day of the given instant.
TEST(CredentialExpiry, DayRollsOverIntoTheNextMonth) {
    ScopedTimeZone zone("UTC0");
    EXPECT_EQ(ParseCredentialExpiry("2010-02-30"), 1267574399);  // 2010-03-02 23:59:59 UTC
    EXPECT_EQ(FormatExpiryDate(*ParseCredentialExpiry("2010-02-30")), "2010-03-02");
    EXPECT_EQ(FormatExpiryDate(*ParseCredentialExpiry("2012-02-29")), "2012-02-29");
    EXPECT_EQ(FormatExpiryDate(1267574399 + 1), "2010-03-03");
}

// A loaded configuration whose "credencials" section is given by each test.
class SavedCredentials : public ::testing::Test {
protected:
    // Each test gets its own temporary XDG home, with XDG_CONFIG_DIRS inside it as well.
    void SetUp() override {
        setLanguage(Language::English);
        std::string pattern = (fs::temp_directory_path() / "corvane-credentials-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
        ASSERT_EQ(setenv("XDG_CONFIG_HOME", root.c_str(), 1), 0);
        ASSERT_EQ(setenv("XDG_CONFIG_DIRS", (root / "xdg").c_str(), 1), 0);  // keeps /etc/xdg out
        ASSERT_FALSE(InitializeXmlPlatform("en_US").has_value());
    }
    // The document is destroyed before the XML library is terminated, so no document object
    // outlives the library it was built with.
    void TearDown() override {
        document.reset();
        TerminateXmlPlatform();
        fs::remove_all(root);
    }

    // Writes the default document with `section` in place of its credentials and loads it.
    void load(const std::string& section) {
        // The default text must contain exactly this save="true" element. Otherwise find returns
        // npos and replace throws std::out_of_range. An empty `section` removes the credentials
        // element entirely.
        std::string text = ConfigDocument::DefaultDocumentText();
        const std::string defaultSection = "<credencials save=\"true\"/>";
        text.replace(text.find(defaultSection), defaultSection.size(), section);
        // The file is written with a plain stream into the folder this call prepares, before any
        // document exists, so Load reads exactly the text built here.
        std::optional<std::string> path = ConfigFilePath("varnexcw.cfg", false);  // creates the folder and its DTD
        ASSERT_TRUE(path.has_value());
        std::ofstream(*path) << text;
        document = std::make_unique<ConfigDocument>(prompt);
        ASSERT_TRUE(document->Load()) << document->LastError();
        // Any prompt question at load means the document was reset instead of read, which would
        // invalidate the test's expectations.
        ASSERT_TRUE(prompt.asked().empty()) << "the document was reset: " << text;
    }
    // Saves, then builds a new document from the file, so later checks see only what was
    // serialised.
    void reload() {
        ASSERT_TRUE(document->Save()) << document->LastError();
        document = std::make_unique<ConfigDocument>(prompt);
        ASSERT_TRUE(document->Load()) << document->LastError();
    }
    // The list starts with "stale", so comparing it shows that ListSavedUsers clears the vector
    // rather than appending. The last-used index is returned only when a pointer is given.
    std::vector<std::string> users(int* index = nullptr) {
        std::vector<std::string> list{"stale"};
        int last = -1;
        document->ListSavedUsers(list, last);
        if (index) *index = last;
        return list;
    }
    // Builds one credencial element whose password is encrypted with the user name, so Find and
    // Save see a password they can decrypt.
    static std::string entry(const std::string& user, const std::string& last,
                             const std::string& password = "x", const char* expires = "2030-01-31") {
        return "<credencial username=\"" + user + "\" password=\"" +
               password_cipher::EncryptPassword(password, user) + "\" expires=\"" + expires +
               "\" last=\"" + last + "\"/>";
    }

    fs::path root;
    testing::ScriptedPrompt prompt;
    std::unique_ptr<ConfigDocument> document;
};

// Only exactly "true" turns saving on; "TRUE" reads false. Without the section, the getter reads
// false and LastError names "[credencials]". SetCredentialSave(true) then cannot create the
// section.
TEST_F(SavedCredentials, SaveSwitch) {
    load("<credencials save=\"true\"/>");
    EXPECT_TRUE(document->GetCredentialSave());
    document->SetCredentialSave(false);
    reload();
    EXPECT_FALSE(document->GetCredentialSave());

    load("<credencials save=\"TRUE\"/>");
    EXPECT_FALSE(document->GetCredentialSave());

    load("");
    EXPECT_FALSE(document->GetCredentialSave());
    EXPECT_NE(document->LastError().find("[credencials]"), std::string::npos) << document->LastError();
    document->SetCredentialSave(true);
    EXPECT_FALSE(document->GetCredentialSave());
}

// `index` is the expected last-used position within the listed names.
struct ListCase {
    const char* name;
    std::vector<std::pair<std::string, std::string>> entries;  // user, last ("-" = absent)
    std::vector<std::string> users;
    int index;
};

class SavedUserList : public SavedCredentials, public ::testing::WithParamInterface<ListCase> {};

// Entries marked "-" are written without a last attribute and with an empty password; all others
// come from entry().
TEST_P(SavedUserList, NamesAndLastUsed) {
    const ListCase& c = GetParam();
    std::string section = "<credencials save=\"true\">";
    for (const auto& [user, last] : c.entries) {
        if (last == "-")
            section += "<credencial username=\"" + user + "\" password=\"\" expires=\"2030-01-01\"/>";
        else
            section += entry(user, last);
    }
    load(section + "</credencials>");
    int index = -1;
    EXPECT_EQ(users(&index), c.users);
    EXPECT_EQ(index, c.index);
}

// The index is that of the last listed entry whose last value is not exactly "false". Absent or
// "yes" therefore count as marked. It is 0 when no entry is marked or the list is empty. Entries
// with an empty name are skipped before counting: in emptyNameSkipped, c is at index 1.
INSTANTIATE_TEST_SUITE_P(
    Table, SavedUserList,
    ::testing::Values(
        ListCase{"none", {}, {}, 0},
        ListCase{"middle", {{"a", "false"}, {"b", "true"}, {"c", "false"}}, {"a", "b", "c"}, 1},
        ListCase{"allFalse", {{"a", "false"}, {"b", "false"}}, {"a", "b"}, 0},
        ListCase{"lastMarkedWins", {{"a", "true"}, {"b", "true"}, {"c", "false"}}, {"a", "b", "c"}, 1},
        ListCase{"absentCounts", {{"a", "false"}, {"b", "-"}}, {"a", "b"}, 1},
        ListCase{"oddValueCounts", {{"a", "yes"}, {"b", "false"}}, {"a", "b"}, 0},
        ListCase{"emptyNameSkipped", {{"", "true"}, {"b", "false"}, {"c", "true"}}, {"b", "c"}, 1}),
    [](const auto& row) { return std::string(row.param.name); });

// In UTC, Kim's 2010-02-30 expiry reads as 1267574399. Find is case-sensitive and takes the first
// match, so the later "kim" with password "second" is never returned. A password that cannot be
// decrypted still yields the entry, with an empty password. An invalid expiry date, or an empty
// name, finds nothing.
TEST_F(SavedCredentials, FindReadsTheStoredCredential) {
    ScopedTimeZone zone("UTC0");
    load("<credencials save=\"true\">" + entry("Kim", "false", "pw1", "2010-02-30") +
         entry("kim", "true", "pw2") + "<credencial username=\"\" password=\"\" expires=\"2030-01-01\"/>" +
         "<credencial username=\"broken\" password=\"@@@\" expires=\"2030-01-01\" last=\"false\"/>" +
         entry("baddate", "false", "pw", "2030-13-01") + entry("kim", "false", "second") +
         "</credencials>");

    auto kim = document->FindCredential("Kim");
    ASSERT_TRUE(kim);
    EXPECT_EQ(kim->userName, "Kim");
    EXPECT_EQ(kim->password, "pw1");
    EXPECT_EQ(kim->expires, 1267574399);
    EXPECT_FALSE(kim->last);

    auto lower = document->FindCredential("kim");  // case-sensitive, first match
    ASSERT_TRUE(lower);
    EXPECT_EQ(lower->password, "pw2");
    EXPECT_TRUE(lower->last);

    auto broken = document->FindCredential("broken");
    ASSERT_TRUE(broken);
    EXPECT_EQ(broken->password, "");

    EXPECT_FALSE(document->FindCredential("baddate"));
    EXPECT_FALSE(document->FindCredential(""));
    EXPECT_FALSE(document->FindCredential("KIM"));
}

// A new user is appended at the end and becomes the last-used entry even though the passed flag is
// false. An existing user is updated in place, keeping index 1, and takes the mark. After the
// reload, every other entry reads last false.
TEST_F(SavedCredentials, SaveAppendsOrUpdatesInPlaceWithOneLastMark) {
    load("<credencials save=\"true\">" + entry("a", "true") + entry("b", "false") +
         "<credencial username=\"c\" password=\"\" expires=\"2030-01-01\"/>" + "</credencials>");
    const int64_t expires = *ParseCredentialExpiry("2031-05-06");

    document->SaveCredential({"d", "new pass", expires, false});
    int index = -1;
    EXPECT_EQ(users(&index), (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_EQ(index, 3);

    document->SaveCredential({"b", "changed", expires, false});
    reload();
    EXPECT_EQ(users(&index), (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_EQ(index, 1);
    for (const char* name : {"a", "c", "d"}) EXPECT_FALSE(document->FindCredential(name)->last) << name;
    auto b = document->FindCredential("b");
    ASSERT_TRUE(b);
    EXPECT_TRUE(b->last);
    EXPECT_EQ(b->password, "changed");
    EXPECT_EQ(b->expires, expires);
    EXPECT_EQ(document->FindCredential("d")->password, "new pass");
}

// The element is searched as a newline plus four spaces, then sliced up to its closing '>'. The
// check is attribute by attribute because the library chooses attribute order. The plain password
// must not appear anywhere in the file.
TEST_F(SavedCredentials, NewCredentialIsWrittenOnItsOwnLine) {
    load("<credencials save=\"true\"></credencials>");
    document->SaveCredential({"neo", "matrix", *ParseCredentialExpiry("2030-01-02"), false});
    ASSERT_TRUE(document->Save());
    std::ifstream in(*ConfigFilePath("varnexcw.cfg", true));
    std::stringstream text;
    text << in.rdbuf();
    // The new element starts a line of its own (the XML library orders attributes itself).
    const std::string file = text.str();
    const size_t start = file.find("\n    <credencial ");
    ASSERT_NE(start, std::string::npos) << file;
    const std::string line = file.substr(start + 1, file.find('>', start) - start);
    for (const std::string& attribute :
         {std::string("username=\"neo\""), "password=\"" + password_cipher::EncryptPassword("matrix", "neo") + "\"",
          std::string("expires=\"2030-01-02\""), std::string("last=\"true\"")})
        EXPECT_NE(line.find(attribute), std::string::npos) << attribute << " in " << line;
    EXPECT_EQ(text.str().find("matrix"), std::string::npos);
}

// With no section, SaveCredential names the missing path in brackets and stores nothing, so the
// list stays empty and Find fails.
TEST_F(SavedCredentials, SaveWithoutSectionStoresNothing) {
    load("");
    document->SaveCredential({"neo", "matrix", 0, false});
    EXPECT_NE(document->LastError().find("[/corvaneconfig/credencials]"), std::string::npos)
        << document->LastError();
    EXPECT_TRUE(users().empty());
    EXPECT_FALSE(document->FindCredential("neo"));
}

// Delete removes every entry with that name, both "a" entries here, while an unknown name changes
// nothing. Delete-all empties the list but keeps the section and its save switch. Without a
// section, it only reports the missing path.
TEST_F(SavedCredentials, DeleteOneAndAll) {
    load("<credencials save=\"true\">" + entry("a", "false") + entry("b", "true") + entry("a", "false") +
         "</credencials>");
    document->DeleteCredential("a");
    document->DeleteCredential("nobody");
    EXPECT_EQ(users(), std::vector<std::string>{"b"});
    document->DeleteAllCredentials();
    reload();
    EXPECT_TRUE(users().empty());
    EXPECT_TRUE(document->GetCredentialSave());  // the section itself stays

    load("");
    document->DeleteAllCredentials();
    EXPECT_NE(document->LastError().find("[/corvaneconfig/credencials]"), std::string::npos);
}

// Encryption gives the same text each time for the same password and user, so it can be compared
// with a fixed value. Decrypting under a different user fails and sets the output to empty,
// replacing the earlier result.
TEST_F(SavedCredentials, PasswordOperationsOfTheDocument) {
    load("<credencials save=\"true\"/>");
    const std::string text = document->EncryptPassword("secret12", "alice");
    EXPECT_EQ(text, "QjB3zwCgMXv/OK4P6zMG3g==");
    std::string password = "stale";
    EXPECT_TRUE(document->DecryptPassword(text, "alice", password));
    EXPECT_EQ(password, "secret12");
    EXPECT_FALSE(document->DecryptPassword(text, "bob", password));
    EXPECT_EQ(password, "");
}

}  // namespace
}  // namespace corvane
