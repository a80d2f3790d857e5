// Message formatting with the string tables' insert syntax: %1 … %99, optionally followed by
// a printf conversion in exclamation marks (%1!s!, %1!ls!, %1!d!, %2!u!, %1!08X! …), plus
// %n (line break), %% (percent), %. (period), %! (exclamation mark), %space.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace corvane {

// One insert: a text or a number.
class FormatArg {
public:
    FormatArg(std::string_view text) : text_(text), isText_(true) {}
    FormatArg(const std::string& text) : text_(text), isText_(true) {}
    FormatArg(const char* text) : text_(text ? text : ""), isText_(true) {}
    FormatArg(int value) : number_(value) {}
    FormatArg(long value) : number_(value) {}
    FormatArg(long long value) : number_(value) {}
    FormatArg(unsigned value) : number_(static_cast<long long>(value)) {}
    FormatArg(unsigned long value) : number_(static_cast<long long>(value)) {}
    FormatArg(unsigned long long value) : number_(static_cast<long long>(value)) {}

    bool isText() const { return isText_; }
    std::string_view text() const { return text_; }
    long long number() const { return number_; }

private:
    std::string_view text_;
    long long number_ = 0;
    bool isText_ = false;
};

// Fills the inserts of `pattern`; an insert without an argument is left as written.
std::string formatMessage(std::string_view pattern, std::initializer_list<FormatArg> args);

// loadString(id) with its inserts filled.
std::string formatString(unsigned id, std::initializer_list<FormatArg> args);

// printf into a std::string.
std::string stringPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace corvane
