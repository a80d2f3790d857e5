// The embedded string-table sources, one array per language, generated at build time.
#pragma once

namespace corvane::strings_data {
extern const char* const en_sources[];
extern const char* const ko_sources[];
extern const char* const zh_sources[];
}  // namespace corvane::strings_data
