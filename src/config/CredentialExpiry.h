// The expiry date of a saved credential as stored: "%Y-%m-%d" in local time.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace corvane {

// 23:59:59 local time of the stored day (daylight saving as the system decides for that day),
// as seconds since 1970-01-01 UTC. Characters 0–3 are the year (at least 1900), 5–6 the month
// (1–12) and 8–9 the day (1–31), each read as a leading decimal number; a day past the end
// of its month rolls over into the next (30 February 2010 is 2 March). Nothing when a check
// fails or the date has no time value.
std::optional<int64_t> ParseCredentialExpiry(std::string_view text);

// The local date of `time` as "%Y-%m-%d"; empty when the time has no local date.
std::string FormatExpiryDate(int64_t time);

}  // namespace corvane
