// The string-table files themselves: every id once per language, and every English text
// present in Korean and Chinese with the same inserts.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;

struct Entry {
    std::string file;
    std::string text;
};

// Reads every .txt file in the language's folder under CORVANE_STRINGS_DIR, where each line is an
// id, a tab and the text. Blank lines, lines starting with '#' and lines without a tab are
// skipped.
std::map<unsigned, Entry> readLanguage(const std::string& language, std::vector<std::string>& duplicates) {
    std::map<unsigned, Entry> table;
    for (const auto& file : fs::directory_iterator(fs::path(CORVANE_STRINGS_DIR) / language)) {
        if (file.path().extension() != ".txt") continue;
        std::ifstream in(file.path());
        std::string line;
        while (std::getline(in, line)) {
            if (line.empty() || line[0] == '#') continue;
            size_t tab = line.find('\t');
            if (tab == std::string::npos) continue;
            // std::stoul throws on a line that does not start with a number, which fails the test.
            unsigned id = static_cast<unsigned>(std::stoul(line.substr(0, tab)));
            // emplace keeps the first text for an id; a repeated id is reported with the file
            // names of both occurrences.
            auto [it, added] = table.emplace(id, Entry{file.path().filename().string(), line.substr(tab + 1)});
            if (!added)
                duplicates.push_back(language + " " + std::to_string(id) + " in " + it->second.file +
                                     " and " + file.path().filename().string());
        }
    }
    return table;
}

// The inserts of a text (%1, %2!d!, …), as a set: translations may reorder them.
std::multiset<std::string> insertsOf(const std::string& text) {
    // Matches %1 to %99 with an optional !spec!, so "%2!d!" counts as one insert and a lone "%%"
    // as none. The multiset keeps repeats, so an insert used twice must appear twice in each
    // translation.
    static const std::regex insert(R"(%[1-9][0-9]?(![^!]*!)?)");
    std::multiset<std::string> found;
    for (std::sregex_iterator it(text.begin(), text.end(), insert), end; it != end; ++it) found.insert(it->str());
    return found;
}

TEST(StringTables, EveryIdOnceAndTranslatedWithTheSameInserts) {
    std::vector<std::string> duplicates;
    auto english = readLanguage("en", duplicates);
    auto korean = readLanguage("ko", duplicates);
    auto chinese = readLanguage("zh", duplicates);
    EXPECT_TRUE(duplicates.empty()) << ::testing::PrintToString(duplicates);
    ASSERT_FALSE(english.empty());
    for (const auto& [id, entry] : english) {
        for (const auto* other : {&korean, &chinese}) {
            auto it = other->find(id);
            if (it == other->end()) {
                ADD_FAILURE() << id << " (" << entry.file << ") has no translation";
                continue;
            }
            EXPECT_EQ(insertsOf(it->second.text), insertsOf(entry.text)) << id << ": " << it->second.text;
        }
    }
    // Equal sizes catch ids present only in a translation, which the loop over English never
    // visits.
    EXPECT_EQ(korean.size(), english.size());
    EXPECT_EQ(chinese.size(), english.size());
}

}  // namespace
