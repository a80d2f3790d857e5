#include "config/CredentialExpiry.h"

#include <cerrno>
#include <ctime>

namespace corvane {

namespace {

// The leading decimal number of a field (blanks and a sign allowed, 0 when there is none),
// read the way the C library's atoi reads it.
int fieldNumber(std::string_view text, size_t at, size_t length) {
    if (at >= text.size()) return 0;
    std::string_view field = text.substr(at, length);
    size_t i = 0;
    while (i < field.size() && (field[i] == ' ' || field[i] == '\t')) ++i;
    bool negative = false;
    if (i < field.size() && (field[i] == '-' || field[i] == '+')) negative = field[i++] == '-';
    int value = 0;
    for (; i < field.size() && field[i] >= '0' && field[i] <= '9'; ++i) value = value * 10 + (field[i] - '0');
    return negative ? -value : value;
}

}  // namespace

std::optional<int64_t> ParseCredentialExpiry(std::string_view text) {
    const int year = fieldNumber(text, 0, 4);
    const int month = fieldNumber(text, 5, 2);
    const int day = fieldNumber(text, 8, 2);
    if (year < 1900 || month < 1 || month > 12 || day < 1 || day > 31) return std::nullopt;
    std::tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = 23;
    local.tm_min = 59;
    local.tm_sec = 59;
    local.tm_isdst = -1;  // the system decides for that date
    errno = 0;
    const std::time_t time = std::mktime(&local);
    // -1 is also one valid second (1969-12-31 23:59:59 UTC); mktime then leaves errno alone.
    if (time == static_cast<std::time_t>(-1) && errno != 0) return std::nullopt;
    return static_cast<int64_t>(time);
}

std::string FormatExpiryDate(int64_t time) {
    const auto value = static_cast<std::time_t>(time);
    std::tm local{};
    if (!localtime_r(&value, &local)) return {};
    char text[32];
    const size_t length = std::strftime(text, sizeof text, "%Y-%m-%d", &local);
    return std::string(text, length);
}

}  // namespace corvane
