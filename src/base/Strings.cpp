/*
 * The three embedded table sources are parsed together on the first lookup into id-to-text maps;
 * the language comes from setLanguage or, on first use, the environment, and loadString falls back
 * from it to English and then to an error text naming the id.
 */
#include "base/Strings.h"

#include "base/StringTableData.h"

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <unordered_map>

#include "base/MessageFormat.h"

namespace corvane {
namespace {

using Table = std::unordered_map<unsigned, std::string>;

// Undoes the escapes of the table files: \n line break, \t tab, \\ backslash.
std::string unescape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // A trailing backslash, or one before any other character, is kept literally.
        if (text[i] == '\\' && i + 1 < text.size()) {
            char next = text[i + 1];
            if (next == 'n') { out += '\n'; ++i; continue; }
            if (next == 't') { out += '\t'; ++i; continue; }
            if (next == '\\') { out += '\\'; ++i; continue; }
        }
        out += text[i];
    }
    return out;
}

// Lines are "<id><TAB><text>"; empty lines and lines starting with '#' are skipped.
void parseInto(Table& table, std::string_view source) {
    while (!source.empty()) {
        size_t end = source.find('\n');
        std::string_view line = source.substr(0, end);
        // A last line without a line feed is still parsed.
        source = end == std::string_view::npos ? std::string_view{} : source.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line.front() == '#') continue;
        size_t tab = line.find('\t');
        // Lines without a tab or with an empty id are skipped.
        if (tab == std::string_view::npos || tab == 0) continue;
        unsigned id = 0;
        bool digits = true;
        for (char c : line.substr(0, tab)) {
            if (c < '0' || c > '9') { digits = false; break; }
            id = id * 10 + unsigned(c - '0');
        }
        // A non-numeric id skips the line; a repeated id keeps the last text read.
        if (digits) table[id] = unescape(line.substr(tab + 1));
    }
}

const Table& tableFor(Language language) {
    static std::once_flag once;
    static Table tables[3];
    // call_once parses all tables exactly once even under concurrent first calls; they are only
    // read afterwards.
    std::call_once(once, [] {
        const char* const* sources[3] = {strings_data::en_sources, strings_data::ko_sources,
                                         strings_data::zh_sources};
        for (int i = 0; i < 3; ++i)
            for (const char* const* s = sources[i]; *s; ++s) parseInto(tables[i], *s);
    });
    // Indexing relies on the enum order matching the source order: English, Korean, Chinese.
    return tables[static_cast<int>(language)];
}

// -1 means no language has been chosen yet.
std::atomic<int> chosenLanguage{-1};

}  // namespace

Language languageFromLocaleName(std::string_view name) {
    // Only the first two letters count, so "ko_KR.UTF-8" is Korean.
    if (name.substr(0, 2) == "ko") return Language::Korean;
    if (name.substr(0, 2) == "zh") return Language::Chinese;
    return Language::English;
}

Language languageFromEnvironment() {
    for (const char* variable : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        // The first non-empty variable decides even for an unsupported language: LANGUAGE=fr gives
        // English without consulting LANG.
        if (value && *value) return languageFromLocaleName(value);
    }
    return Language::English;
}

Language currentLanguage() {
    int value = chosenLanguage.load();
    if (value < 0) {
        value = static_cast<int>(languageFromEnvironment());
        chosenLanguage.store(value);
    }
    return static_cast<Language>(value);
}

void setLanguage(Language language) { chosenLanguage.store(static_cast<int>(language)); }

std::optional<std::string> findString(unsigned id, Language language) {
    const Table& table = tableFor(language);
    auto it = table.find(id);
    if (it == table.end()) return std::nullopt;
    return it->second;
}

std::string loadString(unsigned id) {
    if (auto text = findString(id, currentLanguage())) return *text;
    if (auto text = findString(id, Language::English)) return *text;
    return stringPrintf("ERRMSG: ID(%d) (load failed)", static_cast<int>(id));
}

}  // namespace corvane
