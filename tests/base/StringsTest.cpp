/*
 * Checks the language chosen from the locale variables, and the built-in string tables. findString
 * looks up an id in a given language, while loadString uses the language set by setLanguage, which
 * stays set for later tests.
 */
#include "base/Strings.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace corvane {
namespace {

// LANGUAGE wins over LC_ALL, which wins over LANG. Other locales, "C" and empty values give
// English.
TEST(Strings, LanguageFollowsTheFirstSetLocaleVariable) {
    struct Case {
        const char* language;
        const char* lcAll;
        const char* lang;
        Language expected;
    } cases[] = {
        {nullptr, nullptr, "ko_KR.UTF-8", Language::Korean},
        {nullptr, nullptr, "zh_CN.UTF-8", Language::Chinese},
        {nullptr, nullptr, "de_DE.UTF-8", Language::English},
        {nullptr, "zh_TW", "ko_KR.UTF-8", Language::Chinese},
        {"ko", "en_US.UTF-8", "zh_CN", Language::Korean},
        {"", "", "", Language::English},
        {nullptr, nullptr, "C", Language::English},
    };
    for (const auto& c : cases) {
        auto set = [](const char* name, const char* value) {
            if (value) setenv(name, value, 1); else unsetenv(name);
        };
        set("LANGUAGE", c.language);
        set("LC_ALL", c.lcAll);
        // LC_MESSAGES is cleared in every case, so a value left in the environment cannot decide
        // the result.
        unsetenv("LC_MESSAGES");
        set("LANG", c.lang);
        EXPECT_EQ(languageFromEnvironment(), c.expected) << (c.lang ? c.lang : "");
    }
}

TEST(Strings, EveryLanguageHasTheProgramTitle) {
    for (Language language : {Language::English, Language::Korean, Language::Chinese}) {
        auto text = findString(2001, language);
        ASSERT_TRUE(text.has_value());
        EXPECT_FALSE(text->empty());
    }
    EXPECT_EQ(*findString(2001, Language::English), "Corvane Connection Wizard");
}

// An unknown id yields a text naming the id rather than an empty string.
TEST(Strings, MissingIdGivesTheLoadFailedText) {
    setLanguage(Language::Korean);
    EXPECT_EQ(loadString(1), "ERRMSG: ID(1) (load failed)");
    setLanguage(Language::English);
}

TEST(Strings, EscapesInTablesBecomeCharacters) {
    // 2006 is stored with "\n" escapes in every table.
    for (Language language : {Language::English, Language::Korean, Language::Chinese}) {
        auto text = findString(2006, language);
        ASSERT_TRUE(text.has_value());
        EXPECT_NE(text->find('\n'), std::string::npos);
        EXPECT_EQ(text->find("\\n"), std::string::npos);
    }
}

}  // namespace
}  // namespace corvane
