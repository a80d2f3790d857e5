// A private configuration home per test (XDG_CONFIG_HOME points into a fresh temp folder) and
// the XML library, started once for the test program.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "base/Strings.h"
#include "config/ConfigDocument.h"
#include "config/Paths.h"
#include "config/XmlPlatform.h"
#include "support/ScriptedPrompt.h"

namespace corvane::testing {

namespace fs = std::filesystem;

inline std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void WriteFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

inline unsigned Mode(const fs::path& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0;
}

// A configuration document text with `body` inside the root element.
inline std::string Document(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n"
           "<!DOCTYPE corvaneconfig SYSTEM \"corvaneconfig.dtd\">\n"
           "<corvaneconfig>\n" + body + "\n</corvaneconfig>\n";
}

class XmlLibraryEnvironment : public ::testing::Environment {
public:
    void SetUp() override { ASSERT_FALSE(InitializeXmlPlatform("en_US").has_value()); }
    void TearDown() override { TerminateXmlPlatform(); }
};

class ConfigHome : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "corvane-config-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
        home = root / "config";
        folder = home / "Corvane";
        file = folder / "varnexcw.cfg";
        dtd = folder / "corvaneconfig.dtd";
        autostartEntry = home / "autostart" / "varnexcw.desktop";
        ASSERT_EQ(setenv("XDG_CONFIG_HOME", home.c_str(), 1), 0);
        // The machine-wide autostart folder too, so no test touches /etc/xdg.
        ASSERT_EQ(setenv("XDG_CONFIG_DIRS", (root / "xdg").c_str(), 1), 0);
        setLanguage(Language::English);
    }
    void TearDown() override {
        document.reset();
        fs::remove_all(root);
    }

    // A folder as an earlier run left it: the master grammar and `text` as the file.
    void Prepare(const std::string& text) {
        fs::create_directories(folder);
        fs::copy_file(ModuleFilePath("corvaneconfig.dtd"), dtd, fs::copy_options::overwrite_existing);
        WriteFile(file, text);
    }

    // Loads a fresh document; the test fails when the load fails.
    ConfigDocument& Loaded() {
        document = std::make_unique<ConfigDocument>(prompt);
        EXPECT_TRUE(document->Load()) << document->LastError();
        return *document;
    }

    ScriptedPrompt prompt;
    std::unique_ptr<ConfigDocument> document;
    fs::path root, home, folder, file, dtd, autostartEntry;
};

}  // namespace corvane::testing
