// Loading and saving the configuration file: creation, reset of damaged files, grammar
// failures, parse messages and the atomic save.
#include "ConfigFixture.h"

#include "base/BuildSettings.h"
#include "base/MessageFormat.h"

namespace corvane::testing {
namespace {

[[maybe_unused]] ::testing::Environment* const xmlLibrary =
    ::testing::AddGlobalTestEnvironment(new XmlLibraryEnvironment);

TEST(ConfigDefaultDocument, IsTheDocumentedTextWithTheBuildsCenterHost) {
    std::string expected =
        "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n"
        "<!DOCTYPE corvaneconfig SYSTEM \"corvaneconfig.dtd\">\n"
        "<corvaneconfig>\n"
        "  <credencials save=\"true\"/>\n"
        "  <connection policy=\"auto\">\n"
        "    <lasthosts save=\"false\"/>\n"
        "    <retry enabled=\"false\" retry-limit=\"3\" alternative=\"false\" />\n"
        "  </connection>\n"
        "  <autorun enabled=\"true\" silent=\"false\" />\n"
        "  <route use=\"false\"/>\n"
        "  <center host=\"" + std::string(build::kDefaultCenterHost) +
        "\" auth-proc=\"/client_auth.php\" clear-proc=\"/client_clearsession.php\" "
        "report-proc=\"/client_report.php\" /></corvaneconfig>\n";
    EXPECT_EQ(ConfigDocument::DefaultDocumentText(), expected);
}

TEST_F(ConfigHome, FirstLoadCreatesPrivateFolderWithGrammarAndDefaultFile) {
    ConfigDocument& config = Loaded();

    EXPECT_EQ(Mode(folder), 0700u);
    EXPECT_EQ(Mode(file), 0600u);
    EXPECT_EQ(ReadFile(dtd), ReadFile(ModuleFilePath("corvaneconfig.dtd")));
    EXPECT_EQ(ReadFile(file), ConfigDocument::DefaultDocumentText());
    EXPECT_TRUE(prompt.asked().empty());
    EXPECT_EQ(config.GetCenterHost(), build::kDefaultCenterHost);
    // The default document turns auto-start on, so loading writes the entry.
    EXPECT_TRUE(fs::exists(autostartEntry));
}

TEST_F(ConfigHome, MissingFileInExistingFolderIsCreatedWithoutCopyingTheGrammarAgain) {
    Prepare("");
    fs::remove(file);
    std::string ownGrammar = ReadFile(dtd) + "<!-- kept -->\n";
    WriteFile(dtd, ownGrammar);

    Loaded();

    EXPECT_EQ(ReadFile(file), ConfigDocument::DefaultDocumentText());
    EXPECT_EQ(ReadFile(dtd), ownGrammar);
    EXPECT_TRUE(prompt.asked().empty());
}

struct DamagedCase {
    const char* name;
    std::string text;
};

class DamagedFile : public ConfigHome, public ::testing::WithParamInterface<DamagedCase> {};

TEST_P(DamagedFile, IsKeptAsBackupAndResetWithOneNotice) {
    Prepare(GetParam().text);

    ConfigDocument& config = Loaded();

    EXPECT_EQ(ReadFile(file), ConfigDocument::DefaultDocumentText());
    EXPECT_EQ(ReadFile(folder / "varnexcw.cfg.bak"), GetParam().text);
    EXPECT_EQ(Mode(file), 0600u);
    ASSERT_EQ(prompt.asked().size(), 1u);
    EXPECT_EQ(prompt.asked()[0].text, loadString(11107));
    EXPECT_EQ(prompt.asked()[0].caption, loadString(2001));
    EXPECT_EQ(prompt.asked()[0].buttons, PromptButtons::Ok);
    // The in-memory document is the default one: routes and credentials are gone.
    EXPECT_EQ(config.GetRouteItemCount(), 0);
    EXPECT_FALSE(config.GetRetryEnabled());
}

INSTANTIATE_TEST_SUITE_P(
    Load, DamagedFile,
    ::testing::Values(
        DamagedCase{"SyntaxError", Document("  <route use=\"true\"><routeitem hostname=\"10.1.2.3\"/>\n  <retry")},
        DamagedCase{"UndeclaredElement",
                    Document("  <route use=\"true\"><routeitem hostname=\"10.1.2.3\"/></route>\n  <colour/>")},
        DamagedCase{"UndeclaredAttribute", Document("  <retry enabled=\"true\" speed=\"9\"/>")},
        DamagedCase{"NoDoctype", "<?xml version=\"1.0\"?>\n<corvaneconfig/>\n"},
        DamagedCase{"Empty", ""},
        // The library throws on an XML version it does not know instead of reporting it.
        DamagedCase{"UnknownXmlVersion",
                    "<?xml version=\"1.8\" encoding=\"utf-8\" ?>\n"
                    "<!DOCTYPE corvaneconfig SYSTEM \"corvaneconfig.dtd\">\n<corvaneconfig/>\n"},
        DamagedCase{"WrongRoot", Document("").replace(Document("").find("<corvaneconfig>"), 15, "<other>")}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(ConfigHome, GrammarRejectingTheDefaultDocumentFailsWithTheFirstProblem) {
    // Line 3 of the file is broken; the grammar then rejects the default document as well.
    const std::string broken =
        "<?xml version=\"1.0\"?>\n<!DOCTYPE corvaneconfig SYSTEM \"corvaneconfig.dtd\">\n"
        "<corvaneconfig><</corvaneconfig>\n";
    Prepare(broken);
    WriteFile(dtd, "<!ELEMENT corvaneconfig EMPTY>\n");

    ConfigDocument config(prompt);
    EXPECT_FALSE(config.Load());

    // The message names the first parse's problem, not the later one of the default document.
    const std::string expected = formatString(11101, {"Fatal Error at (line 3, char 17):"});
    const std::string before = expected.substr(0, expected.size() - 1);  // without the closing "]"
    EXPECT_EQ(config.LastError().substr(0, before.size()), before) << config.LastError();
    EXPECT_TRUE(prompt.asked().empty());
    EXPECT_EQ(ReadFile(folder / "varnexcw.cfg.bak"), broken);
}

TEST_F(ConfigHome, MissingGrammarFailsBothParses) {
    Prepare(ConfigDocument::DefaultDocumentText());
    fs::remove(dtd);

    ConfigDocument config(prompt);
    EXPECT_FALSE(config.Load());
    EXPECT_NE(config.LastError().find("corvaneconfig.dtd"), std::string::npos) << config.LastError();
    EXPECT_EQ(config.LastError().rfind(formatString(11101, {""}).substr(0, 20), 0), 0u);
}

TEST_F(ConfigHome, WarningOnlyParseKeepsTheFile) {
    // A content model naming an element that is never declared is only a warning.
    std::string text = Document("  <connection><retry enabled=\"true\"/></connection>");
    Prepare(text);
    std::string grammar = ReadFile(dtd);
    grammar.replace(grammar.find("(lasthosts | retry)*"), 20, "(lasthosts | retry | spare)*");
    WriteFile(dtd, grammar);

    ConfigDocument& config = Loaded();

    EXPECT_EQ(ReadFile(file), text);
    EXPECT_TRUE(prompt.asked().empty());
    EXPECT_TRUE(config.GetRetryEnabled());
}

TEST_F(ConfigHome, UnwritableFolderFailsWithFileNotFound) {
    // "Corvane" exists but is a plain file, so nothing can be created inside it.
    WriteFile(folder, "not a folder");

    ConfigDocument config(prompt);
    EXPECT_FALSE(config.Load());
    EXPECT_EQ(config.LastError(), loadString(11103));
}

TEST_F(ConfigHome, SaveReplacesTheFileAndTheNextLoadReadsIt) {
    Prepare(ConfigDocument::DefaultDocumentText());
    ConfigDocument& config = Loaded();
    config.SetRetryLimit(6);
    config.SetCenterHost("center.example.test");
    config.AddRouteItem(RouteItem("10.9.8.7", "255.255.255.0", "10.9.8.0"));
    struct stat old {};
    ASSERT_EQ(stat(file.c_str(), &old), 0);

    ASSERT_TRUE(config.Save()) << config.LastError();

    // A new file took the old one's place rather than the old one being rewritten in place.
    struct stat now {};
    ASSERT_EQ(stat(file.c_str(), &now), 0);
    EXPECT_NE(now.st_ino, old.st_ino);

    EXPECT_EQ(Mode(file), 0600u);
    for (const auto& entry : fs::directory_iterator(folder))  // no temporary file left behind
        EXPECT_TRUE(entry.path().filename() == "varnexcw.cfg" || entry.path().filename() == "corvaneconfig.dtd")
            << entry.path();
    EXPECT_NE(ReadFile(file).find("\r\n"), std::string::npos);

    ConfigDocument& again = Loaded();
    EXPECT_TRUE(prompt.asked().empty());
    EXPECT_EQ(again.GetRetryLimit(), 6);
    EXPECT_EQ(again.GetCenterHost(), "center.example.test");
    ASSERT_EQ(again.GetRouteItemCount(), 1);
    EXPECT_EQ(again.GetRouteItem(0)->netMask(), "255.255.255.0");
}

TEST_F(ConfigHome, SaveFailsWhenTheFileHasGoneAndDoesNotRecreateIt) {
    ConfigDocument& config = Loaded();
    fs::remove(file);
    config.SetRetryLimit(2);

    EXPECT_FALSE(config.Save());
    EXPECT_NE(config.LastError().find(file.string()), std::string::npos) << config.LastError();
    EXPECT_FALSE(fs::exists(file));
}

// A file its user made read-only keeps its content and mode: Save writes nothing.
TEST_F(ConfigHome, SaveLeavesAReadOnlyFileAlone) {
    for (unsigned mode : {0400u, 0444u, 0000u}) {
        SCOPED_TRACE(mode);
        Prepare(ConfigDocument::DefaultDocumentText());
        ASSERT_EQ(chmod(file.c_str(), 0600), 0);
        ConfigDocument& config = Loaded();
        ASSERT_EQ(chmod(file.c_str(), mode), 0);
        config.SetRetryLimit(7);

        EXPECT_FALSE(config.Save());
        EXPECT_NE(config.LastError().find(file.string()), std::string::npos) << config.LastError();
        EXPECT_EQ(Mode(file), mode);
        ASSERT_EQ(chmod(file.c_str(), 0600), 0);
        EXPECT_EQ(ReadFile(file), ConfigDocument::DefaultDocumentText());
        EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 2)
            << "only the file and the grammar";
    }
}

// A damaged file its user made read-only cannot be reset: Load fails, saying what is wrong in
// the file rather than that it is missing, and the file stays as it was.
TEST_F(ConfigHome, ADamagedReadOnlyFileIsReportedAsDamaged) {
    const std::string damaged = Document("<unknown-element/>");
    Prepare(damaged);
    ASSERT_EQ(chmod(file.c_str(), 0444), 0);
    ConfigDocument config(prompt);
    EXPECT_FALSE(config.Load());
    const std::string reading = loadString(11101);
    EXPECT_EQ(config.LastError().rfind(reading.substr(0, reading.find('[')), 0), 0u) << config.LastError();
    EXPECT_EQ(config.LastError().find(loadString(11103)), std::string::npos);
    ASSERT_EQ(chmod(file.c_str(), 0600), 0);
    EXPECT_EQ(ReadFile(file), damaged);
}

// A configuration file that is a symbolic link stays one: Save and a reset write the target.
TEST_F(ConfigHome, SymbolicLinkIsWrittenThrough) {
    struct Case {
        const char* name;
        bool relative;
        bool damaged;
    } cases[] = {{"absolute link, save", false, false},
                 {"relative link, save", true, false},
                 {"relative link, reset", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path real = root / "synced" / "real.cfg";
        const std::string damaged = Document("  <colour/>");
        Prepare("");
        fs::remove(file);
        WriteFile(real, c.damaged ? damaged : ConfigDocument::DefaultDocumentText());
        fs::create_symlink(c.relative ? fs::path("../../synced/real.cfg") : real, file);

        ConfigDocument& config = Loaded();
        config.SetRetryLimit(5);
        ASSERT_TRUE(config.Save()) << config.LastError();

        EXPECT_TRUE(fs::is_symlink(file));
        EXPECT_NE(ReadFile(real).find("retry-limit=\"5\""), std::string::npos) << ReadFile(real);
        EXPECT_EQ(Loaded().GetRetryLimit(), 5);
        if (c.damaged) {
            EXPECT_EQ(ReadFile(folder / "varnexcw.cfg.bak"), damaged);
        }
        fs::remove_all(root / "synced");
        fs::remove_all(folder);
    }
}

// Every damaged start keeps its file under a new name; a repeated fault adds nothing.
TEST_F(ConfigHome, BackupsAreNeverOverwrittenAndNotRepeated) {
    const std::string first = Document("  <colour/>");
    const std::string second = Document("  <retry");
    struct Start {
        std::string text;
        std::vector<std::string> backups;  // .bak, .bak.1, … after this start
    } starts[] = {
        {first, {first}},
        {second, {first, second}},
        {first, {first, second}},   // the same fault again: no third copy
        {second, {first, second}},
        {Document("  <shade/>"), {first, second, Document("  <shade/>")}},
    };
    for (const Start& start : starts) {
        Prepare(start.text);
        ConfigDocument& config = Loaded();
        EXPECT_EQ(config.GetRouteItemCount(), 0);
        EXPECT_EQ(ReadFile(file), ConfigDocument::DefaultDocumentText());
        std::vector<std::string> backups;
        for (int n = 0; fs::exists(folder / (n == 0 ? "varnexcw.cfg.bak" : "varnexcw.cfg.bak." + std::to_string(n))); ++n)
            backups.push_back(ReadFile(folder / (n == 0 ? "varnexcw.cfg.bak" : "varnexcw.cfg.bak." + std::to_string(n))));
        EXPECT_EQ(backups, start.backups);
    }
    // A default document that fails only because the grammar rejects it is no backup either.
    Prepare(ConfigDocument::DefaultDocumentText());
    WriteFile(dtd, "<!ELEMENT corvaneconfig EMPTY>\n");
    ConfigDocument config(prompt);
    EXPECT_FALSE(config.Load());
    EXPECT_FALSE(fs::exists(folder / "varnexcw.cfg.bak.3"));
}

TEST_F(ConfigHome, AutorunDisabledInFileRemovesTheEntryAtLoad) {
    Prepare(Document("  <autorun enabled=\"false\"/>"));
    WriteFile(autostartEntry, "[Desktop Entry]\nType=Application\nExec=/somewhere/varnexcw\n");

    Loaded();

    EXPECT_FALSE(fs::exists(autostartEntry));
}

TEST_F(ConfigHome, AccessorMessagesFollowTheUsersLanguage) {
    Prepare(Document(""));
    ConfigDocument& config = Loaded();
    for (Language language : {Language::English, Language::Korean, Language::Chinese}) {
        setLanguage(language);
        config.GetRetryLimit();
        EXPECT_EQ(config.LastError(), formatMessage(*findString(11105, language), {"corvaneconfig/connection/retry"}));
    }
}

}  // namespace
}  // namespace corvane::testing
