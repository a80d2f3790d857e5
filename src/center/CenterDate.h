// Dates of the center's reply: last log-in and expiry, as calendar fields in local time.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace corvane {

struct CenterDate {
    int year = 0;
    int month = 0;      // 1–12
    int dayOfWeek = 0;  // 0 = Sunday
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int milliseconds = 0;
};

// "YYYY-MM-DD HH:MM:SS" read at its fixed positions (separators ignored, a non-numeric field
// reads as 0); nothing when a field is out of range or the local time does not exist.
std::optional<CenterDate> ParseLastLogin(std::string_view text);

// "YYYY-MM-DD" at 23:59:59 local time, with the same checks.
std::optional<CenterDate> ParseExpiryDate(std::string_view text);

// The instant of a local calendar date, or nothing when it does not exist.
std::optional<std::time_t> LocalInstant(const CenterDate& date);

// The calendar fields of the UTC clock now.
CenterDate CurrentUtcDate();

// Whole days from `now` to `expiry`, truncated toward zero.
int64_t DaysBetween(std::time_t now, std::time_t expiry);

// The date formatted with a strftime pattern.
std::string FormatCenterDate(const CenterDate& date, const char* pattern);

}  // namespace corvane
