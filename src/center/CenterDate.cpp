/*
 * Turns the reply's date texts into calendar fields checked against local time, and turns those
 * fields into instants, day counts and formatted text. The parsers read digits at fixed positions.
 * validated then runs each result through mktime, which rejects dates that do not exist and fills
 * in the day of the week.
 */
#include "center/CenterDate.h"

#include <chrono>

namespace corvane {
namespace {

// The leading digits of a fixed-width field; 0 when there are none.
int fieldAt(std::string_view text, size_t pos, size_t width) {
    // A field past the end reads as 0, which validated then rejects for the year, month and day;
    // substr clips a field cut short by the end, so "20" read at position 0 with width 4 gives 20.
    if (pos >= text.size()) return 0;
    std::string_view field = text.substr(pos, width);
    int value = 0;
    for (char c : field) {
        if (c < '0' || c > '9') break;
        value = value * 10 + (c - '0');
    }
    return value;
}

std::tm toTm(const CenterDate& date) {
    std::tm tm{};
    tm.tm_year = date.year - 1900;
    tm.tm_mon = date.month - 1;
    tm.tm_mday = date.day;
    tm.tm_hour = date.hour;
    tm.tm_min = date.minute;
    tm.tm_sec = date.second;
    // -1 lets mktime decide whether daylight saving applies, so hours in either season convert.
    tm.tm_isdst = -1;
    return tm;
}

// Checks the ranges, then that the local time exists as written: mktime moves a day 31 of a
// 30-day month into the next month, which must not pass for a valid date.
std::optional<CenterDate> validated(CenterDate date) {
    if (date.year < 1900 || date.month < 1 || date.month > 12 || date.day < 1 || date.day > 31 ||
        date.hour < 0 || date.hour > 23 || date.minute < 0 || date.minute > 59 || date.second < 0 ||
        date.second > 59)
        return std::nullopt;
    std::tm tm = toTm(date);
    if (std::mktime(&tm) == std::time_t(-1)) return std::nullopt;
    if (tm.tm_year != date.year - 1900 || tm.tm_mon != date.month - 1 || tm.tm_mday != date.day)
        return std::nullopt;
    // mktime filled tm_wday, which the parsed fields never set.
    date.dayOfWeek = tm.tm_wday;
    return date;
}

}  // namespace

std::optional<CenterDate> ParseLastLogin(std::string_view text) {
    CenterDate date;
    date.year = fieldAt(text, 0, 4);
    date.month = fieldAt(text, 5, 2);
    date.day = fieldAt(text, 8, 2);
    date.hour = fieldAt(text, 11, 2);
    date.minute = fieldAt(text, 14, 2);
    date.second = fieldAt(text, 17, 2);
    return validated(date);
}

std::optional<CenterDate> ParseExpiryDate(std::string_view text) {
    CenterDate date;
    date.year = fieldAt(text, 0, 4);
    date.month = fieldAt(text, 5, 2);
    date.day = fieldAt(text, 8, 2);
    // The last second of the day, so the expiry day itself still counts as left.
    date.hour = 23;
    date.minute = 59;
    date.second = 59;
    return validated(date);
}

std::optional<std::time_t> LocalInstant(const CenterDate& date) {
    std::tm tm = toTm(date);
    std::time_t t = std::mktime(&tm);
    if (t == std::time_t(-1)) return std::nullopt;
    return t;
}

CenterDate CurrentUtcDate() {
    auto now = std::chrono::system_clock::now();
    std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm tm{};
    gmtime_r(&t, &tm);
    CenterDate date;
    date.year = tm.tm_year + 1900;
    date.month = tm.tm_mon + 1;
    date.dayOfWeek = tm.tm_wday;
    date.day = tm.tm_mday;
    date.hour = tm.tm_hour;
    date.minute = tm.tm_min;
    date.second = tm.tm_sec;
    // The millisecond part of the same clock reading the seconds came from.
    date.milliseconds = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
    return date;
}

int64_t DaysBetween(std::time_t now, std::time_t expiry) {
    // Integer division truncates toward zero: 129600 seconds ahead gives 1, and 43200 seconds
    // behind gives 0.
    return (static_cast<int64_t>(expiry) - static_cast<int64_t>(now)) / 86400;
}

std::string FormatCenterDate(const CenterDate& date, const char* pattern) {
    std::tm tm = toTm(date);
    // toTm leaves tm_wday at 0, and strftime needs it for weekday names.
    tm.tm_wday = date.dayOfWeek;
    char buffer[256];
    // strftime returns 0 when the result does not fit the 256 bytes, which gives an empty string.
    size_t length = std::strftime(buffer, sizeof buffer, pattern, &tm);
    return std::string(buffer, length);
}

}  // namespace corvane
