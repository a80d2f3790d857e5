// The settings accessors: reading rules, fallbacks for missing elements, writers, route items.
#include "ConfigFixture.h"

#include <climits>
#include <functional>
#include <regex>

#include "base/BuildSettings.h"
#include "base/MessageFormat.h"

namespace corvane::testing {
namespace {

using Getter = std::function<std::string(ConfigDocument&)>;

// Wraps a boolean accessor so that every table row compares text: true becomes "true" and false
// becomes "false". This lets one Getter field hold boolean, integer and string accessors alike.
Getter Bool(bool (ConfigDocument::*get)()) {
    return [get](ConfigDocument& c) { return std::string((c.*get)() ? "true" : "false"); };
}
// Renders the accessor's int with std::to_string, so the expected column holds decimal text, such
// as std::to_string(INT_MAX) in the huge retry-limit row.
Getter Int(int (ConfigDocument::*get)()) {
    return [get](ConfigDocument& c) { return std::to_string((c.*get)()); };
}
// Passes the accessor's string through unchanged, for the center host and proc paths.
Getter Text(std::string (ConfigDocument::*get)()) {
    return [get](ConfigDocument& c) { return (c.*get)(); };
}

// The build's default center host, kept as a string so that the absent-host, empty-host and writer
// cases compare against the same value the document falls back to.
const std::string kHost(build::kDefaultCenterHost);

// One row of the reading table. `name` becomes the generated test name through the lambda at
// instantiation, `body` goes inside the root element via Document, and `get` turns the accessor's
// result into text for comparison with `expected`.
struct ReadingCase {
    const char* name;
    std::string body;
    Getter get;
    std::string expected;
};

// Each row runs in its own ConfigHome, with a fresh temporary folder and XDG variables, so no row
// sees a file left by another.
class ReadingRule : public ConfigHome, public ::testing::WithParamInterface<ReadingCase> {};

// Besides the value, the test requires that loading put no question to the scripted prompt. Every
// body in the table must therefore load as written.
TEST_P(ReadingRule, ReadsTheStoredText) {
    Prepare(Document(GetParam().body));
    ConfigDocument& config = Loaded();
    EXPECT_EQ(GetParam().get(config), GetParam().expected);
    EXPECT_TRUE(prompt.asked().empty());
}

// Notable rows: " -2" shows that leading space and a sign are accepted, and "99999999999" reads as
// INT_MAX rather than wrapping. Policy "auto" gives 0 and "select" gives 3. "uselast" gives 1 only
// when lasthosts holds at least one host, else 0. Any other text, including "Auto" and "2", gives
// 0. Route use reads true only while a routeitem exists, even if use is absent, unless use is
// "false".
INSTANTIATE_TEST_SUITE_P(
    Settings, ReadingRule,
    ::testing::Values(
        // Unless-false booleans: only exactly "false" is false.
        ReadingCase{"RetryEnabledAbsent", "<connection><retry/></connection>", Bool(&ConfigDocument::GetRetryEnabled), "true"},
        ReadingCase{"RetryEnabledEmpty", "<connection><retry enabled=\"\"/></connection>", Bool(&ConfigDocument::GetRetryEnabled), "true"},
        ReadingCase{"RetryEnabledUpperFalse", "<connection><retry enabled=\"FALSE\"/></connection>", Bool(&ConfigDocument::GetRetryEnabled), "true"},
        ReadingCase{"RetryEnabledFalse", "<connection><retry enabled=\"false\"/></connection>", Bool(&ConfigDocument::GetRetryEnabled), "false"},
        ReadingCase{"RetryAlternativeAbsent", "<connection><retry/></connection>", Bool(&ConfigDocument::GetRetryAlternative), "true"},
        ReadingCase{"RetryAlternativeFalse", "<connection><retry alternative=\"false\"/></connection>", Bool(&ConfigDocument::GetRetryAlternative), "false"},
        ReadingCase{"SilentAbsent", "<autorun/>", Bool(&ConfigDocument::GetAutorunSilent), "true"},
        ReadingCase{"SilentFalse", "<autorun silent=\"false\"/>", Bool(&ConfigDocument::GetAutorunSilent), "false"},
        // True-only boolean.
        ReadingCase{"AutorunEnabledAbsent", "<autorun/>", Bool(&ConfigDocument::GetAutorunEnabled), "false"},
        ReadingCase{"AutorunEnabledUpperTrue", "<autorun enabled=\"TRUE\"/>", Bool(&ConfigDocument::GetAutorunEnabled), "false"},
        ReadingCase{"AutorunEnabledTrue", "<autorun enabled=\"true\"/>", Bool(&ConfigDocument::GetAutorunEnabled), "true"},
        // Decimal integer: the leading number, 0 when there is none.
        ReadingCase{"RetryLimitTrailingText", "<connection><retry retry-limit=\"5x\"/></connection>", Int(&ConfigDocument::GetRetryLimit), "5"},
        ReadingCase{"RetryLimitLetters", "<connection><retry retry-limit=\"abc\"/></connection>", Int(&ConfigDocument::GetRetryLimit), "0"},
        ReadingCase{"RetryLimitEmpty", "<connection><retry retry-limit=\"\"/></connection>", Int(&ConfigDocument::GetRetryLimit), "0"},
        ReadingCase{"RetryLimitSpaceAndSign", "<connection><retry retry-limit=\" -2\"/></connection>", Int(&ConfigDocument::GetRetryLimit), "-2"},
        ReadingCase{"RetryLimitHuge", "<connection><retry retry-limit=\"99999999999\"/></connection>", Int(&ConfigDocument::GetRetryLimit), std::to_string(INT_MAX)},
        // The first element in document order wins.
        ReadingCase{"FirstRetryWins", "<connection><retry enabled=\"false\"/><retry enabled=\"true\"/></connection>", Bool(&ConfigDocument::GetRetryEnabled), "false"},
        // Connection policy.
        ReadingCase{"PolicyAuto", "<connection policy=\"auto\"/>", Int(&ConfigDocument::GetConnectionPolicy), "0"},
        ReadingCase{"PolicyUseLastWithoutHosts", "<connection policy=\"uselast\"><lasthosts/></connection>", Int(&ConfigDocument::GetConnectionPolicy), "0"},
        ReadingCase{"PolicyUseLastWithHost", "<connection policy=\"uselast\"><lasthosts><host>a.example</host></lasthosts></connection>", Int(&ConfigDocument::GetConnectionPolicy), "1"},
        ReadingCase{"PolicySelect", "<connection policy=\"select\"/>", Int(&ConfigDocument::GetConnectionPolicy), "3"},
        ReadingCase{"PolicyCapitalised", "<connection policy=\"Auto\"/>", Int(&ConfigDocument::GetConnectionPolicy), "0"},
        ReadingCase{"PolicyTwo", "<connection policy=\"2\"/>", Int(&ConfigDocument::GetConnectionPolicy), "0"},
        ReadingCase{"PolicyAbsent", "<connection/>", Int(&ConfigDocument::GetConnectionPolicy), "0"},
        ReadingCase{"LastHostCount", "<connection><lasthosts><host>a</host><host>b</host></lasthosts></connection>", Int(&ConfigDocument::GetLastHostCount), "2"},
        // Route use: on only while route items exist.
        ReadingCase{"RouteUseTrueNoItems", "<route use=\"true\"/>", Bool(&ConfigDocument::GetRouteUse), "false"},
        ReadingCase{"RouteUseTrueWithItem", "<route use=\"true\"><routeitem hostname=\"10.0.0.1\"/></route>", Bool(&ConfigDocument::GetRouteUse), "true"},
        ReadingCase{"RouteUseAbsentWithItem", "<route><routeitem hostname=\"10.0.0.1\"/></route>", Bool(&ConfigDocument::GetRouteUse), "true"},
        ReadingCase{"RouteUseFalseWithItem", "<route use=\"false\"><routeitem hostname=\"10.0.0.1\"/></route>", Bool(&ConfigDocument::GetRouteUse), "false"},
        // Center: absent or empty attributes give the defaults.
        ReadingCase{"CenterHostAbsent", "<center/>", Text(&ConfigDocument::GetCenterHost), kHost},
        ReadingCase{"CenterHostEmpty", "<center host=\"\"/>", Text(&ConfigDocument::GetCenterHost), kHost},
        ReadingCase{"CenterHostSet", "<center host=\"10.1.1.1\"/>", Text(&ConfigDocument::GetCenterHost), "10.1.1.1"},
        ReadingCase{"AuthProcAbsent", "<center/>", Text(&ConfigDocument::GetAuthProc), "/client_auth.php"},
        ReadingCase{"ClearProcSet", "<center clear-proc=\"/c.php\"/>", Text(&ConfigDocument::GetClearProc), "/c.php"},
        ReadingCase{"ReportProcAbsent", "<center/>", Text(&ConfigDocument::GetReportProc), "/client_report.php"}),
    [](const auto& test) { return std::string(test.param.name); });

// `fallback` is what the accessor returns when its element is missing. `where` is the path
// expected in the message text; null means the accessor must leave LastError as it was.
struct MissingCase {
    const char* name;
    Getter get;
    std::string fallback;
    const char* where;  // the %1 of message 11105; null: no message
};

// Same fixture-per-row pattern as ReadingRule, here with an empty root element.
class MissingElement : public ConfigHome, public ::testing::WithParamInterface<MissingCase> {};

// With an empty root, every element is missing. The first GetConnectionPolicy call sets LastError
// to the message naming "/corvaneconfig/connection", per its row. Rows with a null `where` then
// prove that their accessor neither clears nor replaces that text.
TEST_P(MissingElement, GivesTheFallbackAndNamesTheElement) {
    Prepare(Document(""));
    ConfigDocument& config = Loaded();
    config.GetConnectionPolicy();  // some earlier error text, to see whether the accessor replaces it
    const std::string before = config.LastError();
    EXPECT_EQ(GetParam().get(config), GetParam().fallback);
    EXPECT_EQ(config.LastError(), GetParam().where ? formatString(11105, {GetParam().where}) : before);
}

// A missing element gives different fallbacks than a missing attribute. For example, retry enabled
// and autorun silent read true when only the attribute is absent, but false here. The two counts
// give 0 and set no message. Each path is compared exactly as written, including the leading slash
// on the connection row.
INSTANTIATE_TEST_SUITE_P(
    Settings, MissingElement,
    ::testing::Values(
        MissingCase{"ConnectionPolicy", Int(&ConfigDocument::GetConnectionPolicy), "0", "/corvaneconfig/connection"},
        MissingCase{"RetryEnabled", Bool(&ConfigDocument::GetRetryEnabled), "false", "corvaneconfig/connection/retry"},
        MissingCase{"RetryLimit", Int(&ConfigDocument::GetRetryLimit), "0", "corvaneconfig/connection/retry"},
        MissingCase{"RetryAlternative", Bool(&ConfigDocument::GetRetryAlternative), "false", "corvaneconfig/connection/retry"},
        MissingCase{"AutorunEnabled", Bool(&ConfigDocument::GetAutorunEnabled), "false", "corvaneconfig/autorun"},
        MissingCase{"AutorunSilent", Bool(&ConfigDocument::GetAutorunSilent), "false", "corvaneconfig/autorun"},
        MissingCase{"RouteUse", Bool(&ConfigDocument::GetRouteUse), "false", "corvaneconfig/route"},
        MissingCase{"CenterHost", Text(&ConfigDocument::GetCenterHost), kHost, "corvaneconfig/center"},
        MissingCase{"AuthProc", Text(&ConfigDocument::GetAuthProc), "/client_auth.php", "corvaneconfig/center"},
        MissingCase{"ClearProc", Text(&ConfigDocument::GetClearProc), "/client_clearsession.php", "corvaneconfig/center"},
        MissingCase{"ReportProc", Text(&ConfigDocument::GetReportProc), "/client_report.php", "corvaneconfig/center"},
        MissingCase{"LastHostCount", Int(&ConfigDocument::GetLastHostCount), "0", nullptr},
        MissingCase{"RouteItemCount", Int(&ConfigDocument::GetRouteItemCount), "0", nullptr}),
    [](const auto& test) { return std::string(test.param.name); });

// The saved file, to see exactly what a writer put into the document.
class Writers : public ConfigHome {
protected:
    // Saves and returns the file's bytes, so tests check the serialised text rather than the
    // in-memory document. A failed save marks the test failed, but whatever the file holds is
    // still returned.
    std::string Saved(ConfigDocument& config) {
        EXPECT_TRUE(config.Save()) << config.LastError();
        return ReadFile(file);
    }
    // Patterns are std::regex expressions. `[^>]*` keeps a match inside one tag, so `enabled=` is
    // tied to the retry element and not to autorun.
    static bool Has(const std::string& text, const std::string& pattern) {
        return std::regex_search(text, std::regex(pattern));
    }
};

// Starting from the default document, each writer stores its value as plain attribute text: 4 as
// "4" and true as "true". The getters then read the same values back without a reload.
TEST_F(Writers, ValuesAreWrittenAsPlainTextAndReadBack) {
    Prepare(ConfigDocument::DefaultDocumentText());
    ConfigDocument& config = Loaded();
    config.SetRetryLimit(4);
    config.SetRetryEnabled(true);
    config.SetAutorunSilent(true);
    std::string text = Saved(config);
    EXPECT_TRUE(Has(text, "retry-limit=\"4\"")) << text;
    EXPECT_TRUE(Has(text, "<retry[^>]*enabled=\"true\"")) << text;
    EXPECT_TRUE(Has(text, "silent=\"true\"")) << text;
    EXPECT_EQ(config.GetRetryLimit(), 4);
    EXPECT_TRUE(config.GetRetryEnabled());
    EXPECT_TRUE(config.GetAutorunSilent());
}

// Writers compare against the current reading before touching the document. Absent silent already
// reads true and absent host already reads the default, so the first save shows neither attribute.
// Once the values differ from what is read, both attributes are written.
TEST_F(Writers, SilentAndCenterHostAreWrittenOnlyOnChange) {
    Prepare(Document("<autorun enabled=\"true\"/><center auth-proc=\"/a.php\"/>"));
    ConfigDocument& config = Loaded();
    config.SetAutorunSilent(true);  // absent already reads as true
    config.SetCenterHost(kHost);    // absent already reads as the default
    std::string text = Saved(config);
    EXPECT_FALSE(Has(text, "silent=")) << text;
    EXPECT_FALSE(Has(text, "host=")) << text;

    config.SetAutorunSilent(false);
    config.SetCenterHost("10.2.2.2");
    text = Saved(config);
    EXPECT_TRUE(Has(text, "silent=\"false\"")) << text;
    EXPECT_TRUE(Has(text, "host=\"10.2.2.2\"")) << text;
}

// SetRouteUse(true) stores the effective value, which needs at least one routeitem, so the
// existing use="true" is saved as "false". After AddRouteItem, the same call stores "true" and the
// getter agrees.
TEST_F(Writers, RouteUseIsOffWithoutRouteItems) {
    Prepare(Document("<route use=\"true\"/>"));
    ConfigDocument& config = Loaded();
    config.SetRouteUse(true);
    EXPECT_TRUE(Has(Saved(config), "<route use=\"false\""));

    config.AddRouteItem(RouteItem("10.0.0.1", "", ""));
    config.SetRouteUse(true);
    EXPECT_TRUE(Has(Saved(config), "<route use=\"true\""));
    EXPECT_TRUE(config.GetRouteUse());
}

// The body holds only the credencials element, so connection, autorun, route and center are all
// missing. Each writer must set the message naming its element path and change nothing; the final
// comparison with `before` checks this byte for byte. SetCenterHost here passes the default host,
// which the next test shows matters.
TEST_F(Writers, MissingElementWritesNothingAndNamesIt) {
    Prepare(Document("<credencials/>"));
    ConfigDocument& config = Loaded();
    std::string before = Saved(config);

    const std::pair<std::function<void()>, const char*> writers[] = {
        {[&] { config.SetRetryEnabled(true); }, "corvaneconfig/connection/retry"},
        {[&] { config.SetRetryLimit(5); }, "corvaneconfig/connection/retry"},
        {[&] { config.SetAutorunSilent(false); }, "corvaneconfig/autorun"},
        {[&] { config.SetRouteUse(false); }, "corvaneconfig/route"},
        {[&] { config.AddRouteItem(RouteItem("10.0.0.1", "", "")); }, "corvaneconfig/route"},
        {[&] { config.SetCenterHost(kHost); }, "corvaneconfig/center"},
    };
    // LastError is checked after every writer, so each one must set its own message even when the
    // path equals the previous row's.
    for (const auto& [write, where] : writers) {
        write();
        EXPECT_EQ(config.LastError(), formatString(11105, {where}));
    }
    EXPECT_EQ(Saved(config), before);
}

// Unlike the default-host call above, a non-default host makes SetCenterHost create the missing
// center element. It also fills auth-proc, clear-proc and report-proc with the same defaults the
// getters fall back to, so both the new host and the default report proc read back.
TEST_F(Writers, CenterHostRecreatesAMissingCenterWithDefaultPaths) {
    Prepare(Document("<credencials/>"));
    ConfigDocument& config = Loaded();
    config.SetCenterHost("center.example.test");
    std::string text = Saved(config);
    // The serialiser orders attributes by name; what matters is that all four are there.
    for (const char* attribute : {"auth-proc=\"/client_auth.php\"", "clear-proc=\"/client_clearsession.php\"",
                                  "report-proc=\"/client_report.php\"", "host=\"center.example.test\""})
        EXPECT_TRUE(Has(text, std::string("<center [^>]*") + attribute)) << text;
    EXPECT_EQ(config.GetCenterHost(), "center.example.test");
    EXPECT_EQ(config.GetReportProc(), "/client_report.php");
}

// Load already created the autostart entry, because enabled="true". Removing it and setting true
// again leaves it absent, which shows the writer does nothing when the value is unchanged. A
// false-to-true change recreates the entry, and true-to-false removes it.
TEST_F(Writers, AutorunEnabledChangesTheAutoStartEntryOnlyOnChange) {
    Prepare(Document("<autorun enabled=\"true\"/>"));
    ConfigDocument& config = Loaded();
    ASSERT_TRUE(fs::exists(autostartEntry));  // brought in line by Load
    fs::remove(autostartEntry);

    config.SetAutorunEnabled(true);  // same value: neither entry nor document touched
    EXPECT_FALSE(fs::exists(autostartEntry));

    config.SetAutorunEnabled(false);
    EXPECT_TRUE(Has(Saved(config), "enabled=\"false\""));
    config.SetAutorunEnabled(true);
    EXPECT_TRUE(fs::exists(autostartEntry));
    EXPECT_TRUE(config.GetAutorunEnabled());
    config.SetAutorunEnabled(false);
    EXPECT_FALSE(fs::exists(autostartEntry));
}

// Without an autorun element, the autostart entry is still written. LastError names the missing
// element, and the saved file matches the one from before the call.
TEST_F(Writers, AutorunEnabledWithoutElementStillWritesTheEntry) {
    Prepare(Document("<route/>"));
    ConfigDocument& config = Loaded();
    ASSERT_FALSE(fs::exists(autostartEntry));
    std::string before = Saved(config);

    config.SetAutorunEnabled(true);

    EXPECT_TRUE(fs::exists(autostartEntry));
    EXPECT_EQ(config.LastError(), formatString(11105, {"corvaneconfig/autorun"}));
    EXPECT_EQ(Saved(config), before);
}

// Reuses Writers' Saved and Has for the route item tests.
class RouteItems : public Writers {};

// Items are appended in call order and read back by index. The second item, built with empty mask
// and destination, reads mask 255.255.255.255. Index 2, one past the last, and -1 both give null.
// The saved element lists its attributes in name order, which is why dest-addr comes first in the
// pattern.
TEST_F(RouteItems, AddedItemsAreStoredInOrderAndReadBackByIndex) {
    Prepare(ConfigDocument::DefaultDocumentText());
    ConfigDocument& config = Loaded();
    config.AddRouteItem(RouteItem("10.9.8.7", "255.255.255.0", "10.9.8.0"));
    config.AddRouteItem(RouteItem("192.168.5.5", "", ""));

    ASSERT_EQ(config.GetRouteItemCount(), 2);
    std::unique_ptr<RouteItem> first = config.GetRouteItem(0);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->hostName(), "10.9.8.7");
    EXPECT_EQ(first->netMask(), "255.255.255.0");
    EXPECT_EQ(first->destAddr(), "10.9.8.0");
    std::unique_ptr<RouteItem> second = config.GetRouteItem(1);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->netMask(), "255.255.255.255");
    EXPECT_FALSE(config.GetRouteItem(2));
    EXPECT_FALSE(config.GetRouteItem(-1));

    std::string text = Saved(config);
    EXPECT_TRUE(Has(text, "<routeitem dest-addr=\"10.9.8.0\" hostname=\"10.9.8.7\" netmask=\"255.255.255.0\"/>"))
        << text;
}

TEST_F(RouteItems, StoredItemWithoutMaskOrDestinationGetsTheRouteItemDefaults) {
    Prepare(Document("<route><routeitem hostname=\"10.4.4.4\"/></route>"));
    std::unique_ptr<RouteItem> item = Loaded().GetRouteItem(0);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->netMask(), "255.255.255.255");
    EXPECT_EQ(item->destAddr(), "10.4.4.4");
}

TEST_F(RouteItems, FindTakesTheLastExactMatch) {
    Prepare(Document("<route>"
                     "<routeitem hostname=\"10.1.0.1\" netmask=\"255.0.0.0\" dest-addr=\"10.0.0.0\"/>"
                     "<routeitem hostname=\"10.2.0.1\"/>"
                     "<routeitem hostname=\"10.1.0.1\" netmask=\"255.255.0.0\" dest-addr=\"10.1.0.0\"/>"
                     "</route>"));
    ConfigDocument& config = Loaded();
    std::unique_ptr<RouteItem> found = config.FindRouteItem("10.1.0.1");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->netMask(), "255.255.0.0");
    EXPECT_FALSE(config.FindRouteItem("10.3.0.1"));
}

TEST_F(RouteItems, UpdateMatchesIgnoringCaseDeleteOnlyExactly) {
    const std::string body =
        "<route>"
        "<routeitem hostname=\"Localhost\" netmask=\"255.255.255.255\" dest-addr=\"127.0.0.1\"/>"
        "<routeitem hostname=\"localhost\" netmask=\"255.255.255.255\" dest-addr=\"127.0.0.1\"/>"
        "</route>";
    Prepare(Document(body));
    ConfigDocument& config = Loaded();
    config.UpdateRouteItem(RouteItem("localhost", "255.0.0.0", "127.0.0.0"));
    std::string text = Saved(config);
    EXPECT_TRUE(Has(text, "dest-addr=\"127.0.0.0\" hostname=\"localhost\" netmask=\"255.0.0.0\"/>\\s*"
                          "<routeitem dest-addr=\"127.0.0.1\" hostname=\"localhost\" netmask=\"255.255.255.255\""))
        << text;

    // Prepare overwrites the file and Loaded replaces the document, so this half starts again from
    // the original two items.
    Prepare(Document(body));
    ConfigDocument& fresh = Loaded();
    // Delete matches exactly, so only the lowercase item goes and "Localhost" remains, found by
    // FindRouteItem.
    fresh.DeleteRouteItem("localhost");
    ASSERT_EQ(fresh.GetRouteItemCount(), 1);
    EXPECT_TRUE(fresh.FindRouteItem("Localhost"));
    // An update or delete whose hostname matches no item leaves the count at 1.
    fresh.UpdateRouteItem(RouteItem("10.7.7.7", "", ""));  // no match: nothing changes
    fresh.DeleteRouteItem("10.7.7.7");
    EXPECT_EQ(fresh.GetRouteItemCount(), 1);
}

}  // namespace
}  // namespace corvane::testing
