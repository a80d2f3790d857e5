/*
 * formatMessage scans the pattern character by character, copies plain text, turns escapes into
 * their characters and hands each numbered insert, with its optional !conversion!, to convert,
 * which renders the argument through stringPrintf; formatString runs a string-table text through
 * the same path.
 */
#include "base/MessageFormat.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

#include "base/Strings.h"

namespace corvane {
namespace {

// Applies one printf conversion (the text between the exclamation marks) to an argument.
std::string convert(std::string_view conversionText, const FormatArg& arg) {
    // A bare insert such as %1 prints as a string.
    if (conversionText.empty()) conversionText = "s";
    char conversion = conversionText.back();
    // Flags and width only; length modifiers (l, ll, h, I64 …) are dropped because the
    // argument's own type decides.
    std::string flags;
    // Only printf flags, width and precision survive: "08lX" keeps "08" and converts with X.
    for (char c : conversionText.substr(0, conversionText.size() - 1))
        if ((c >= '0' && c <= '9') || c == '-' || c == '+' || c == ' ' || c == '#' || c == '.')
            flags += c;
    if (conversion == 's' || conversion == 'S') {
        // A number under %s prints in decimal, so 42 gives "42".
        std::string text = arg.isText() ? std::string(arg.text()) : std::to_string(arg.number());
        if (flags.empty()) return text;
        std::string format = "%" + flags + "s";
        return stringPrintf(format.c_str(), text.c_str());
    }
    if (conversion == 'c') {
        return arg.isText() ? std::string(arg.text().substr(0, 1))
                            : std::string(1, static_cast<char>(arg.number()));
    }
    // A text given to a numeric conversion is inserted unchanged.
    if (arg.isText()) return std::string(arg.text());
    switch (conversion) {
        case 'd': case 'i': case 'u': case 'x': case 'X': case 'o': {
            // ll is added because every number is held as a long long.
            std::string format = "%" + flags + "ll" + conversion;
            if (conversion != 'd' && conversion != 'i') {
                // A negative value prints as the 32-bit unsigned number it stands for.
                long long n = arg.number();
                // For example, -1 under %1!X! prints FFFFFFFF rather than sixteen F digits.
                unsigned long long value = n < 0 ? static_cast<uint32_t>(n)
                                                 : static_cast<unsigned long long>(n);
                return stringPrintf(format.c_str(), value);
            }
            return stringPrintf(format.c_str(), arg.number());
        }
        default:
            return std::to_string(arg.number());
    }
}

}  // namespace

std::string formatMessage(std::string_view pattern, std::initializer_list<FormatArg> args) {
    std::vector<FormatArg> list(args);
    std::string out;
    out.reserve(pattern.size() + 32);
    for (size_t i = 0; i < pattern.size(); ++i) {
        char c = pattern[i];
        if (c != '%' || i + 1 == pattern.size()) {
            out += c;
            continue;
        }
        char next = pattern[i + 1];
        if (next == 'n') { out += '\n'; ++i; continue; }
        if (next == '%' || next == '.' || next == '!' || next == ' ') { out += next; ++i; continue; }
        // A % before anything else, such as %a, keeps the % and the next character is copied on
        // the following pass.
        if (next < '1' || next > '9') { out += c; continue; }
        size_t j = i + 1;
        unsigned index = 0;
        // At most two digits are read, so %123 is insert 12 followed by a literal 3.
        while (j < pattern.size() && pattern[j] >= '0' && pattern[j] <= '9' && j < i + 3)
            index = index * 10 + unsigned(pattern[j++] - '0');
        std::string_view conversionText;
        size_t end = j;
        // An opening ! without a closing one leaves the conversion empty, and the ! is copied as
        // plain text on the next pass.
        if (j < pattern.size() && pattern[j] == '!') {
            size_t close = pattern.find('!', j + 1);
            if (close != std::string_view::npos) {
                conversionText = pattern.substr(j + 1, close - j - 1);
                end = close + 1;
            }
        }
        // An insert beyond the arguments, such as %3 with two arguments, is copied back as
        // written, conversion included.
        if (index == 0 || index > list.size()) {
            out.append(pattern.substr(i, end - i));
        } else {
            out += convert(conversionText, list[index - 1]);
        }
        i = end - 1;
    }
    return out;
}

std::string formatString(unsigned id, std::initializer_list<FormatArg> args) {
    return formatMessage(loadString(id), args);
}

std::string stringPrintf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    // This first call only measures; the copy is needed because a va_list cannot be reused once
    // vsnprintf has consumed it.
    int size = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string out;
    if (size > 0) {
        // One extra byte for the terminating null that vsnprintf writes, trimmed off afterwards.
        out.resize(static_cast<size_t>(size) + 1);
        std::vsnprintf(out.data(), out.size(), format, args);
        out.resize(static_cast<size_t>(size));
    }
    va_end(args);
    return out;
}

}  // namespace corvane
