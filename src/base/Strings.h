// User-visible texts by id, in the user's language (English, Korean or Chinese).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace corvane {

enum class Language { English, Korean, Chinese };

// The language the user's locale asks for: the first non-empty one of LANGUAGE, LC_ALL,
// LC_MESSAGES and LANG; "ko…" is Korean, "zh…" Chinese, anything else English.
Language languageFromEnvironment();
Language languageFromLocaleName(std::string_view name);

// The language used by loadString; chosen from the environment on first use.
Language currentLanguage();
void setLanguage(Language language);

// The text of `id` in `language`, or nothing when that table lacks it.
std::optional<std::string> findString(unsigned id, Language language);

// The text of `id` in the current language, falling back to English, and to
// "ERRMSG: ID(<id>) (load failed)" when no table has it.
std::string loadString(unsigned id);

}  // namespace corvane
