/*
 * Checks formatMessage against fixed patterns with the arguments "first problem" and 691. It
 * covers numbered inserts, plain or with a !spec!, in any order, and the %%, %., %! and %n
 * escapes. Unknown or trailing inserts stay as written, and inserted text is not rescanned. It
 * also checks that stringPrintf handles output past 5000 characters.
 */
#include "base/MessageFormat.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

struct FormatCase {
    const char* pattern;
    std::string expected;
};

// 691 is 0x2B3, so %2!04X! gives "02B3". The escaped \\n in the first patterns is plain text,
// which formatMessage keeps unchanged.
TEST(MessageFormat, FillsInsertsOfEveryKind) {
    const FormatCase cases[] = {
        {"An error has been detected during the reading of XML file.\\n[%1]",
         "An error has been detected during the reading of XML file.\\n[first problem]"},
        {"The neccessary node has not been found in the document.[%1]",
         "The neccessary node has not been found in the document.[first problem]"},
        {"user %1!s! code %2!d!", "user first problem code 691"},
        {"wide %1!ls! and %2!u!", "wide first problem and 691"},
        {"hex %2!04X! pct %% dot%. bang%! line%nend",
         "hex 02B3 pct % dot. bang! line\nend"},
        {"missing %3 stays", "missing %3 stays"},
        {"trailing %", "trailing %"},
        {"%2!d!%1", "691first problem"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatMessage(c.pattern, {"first problem", 691}), c.expected) << c.pattern;
}

TEST(MessageFormat, NegativeNumbersAsUnsignedAreThirtyTwoBit) {
    EXPECT_EQ(formatMessage("%1!u! %1!d!", {-1}), "4294967295 -1");
}

TEST(MessageFormat, InsertedTextIsNotInterpretedAgain) {
    EXPECT_EQ(formatMessage("[%1]", {"%2!d! %n"}), "[%2!d! %n]");
}

TEST(MessageFormat, StringPrintfHandlesLongOutput) {
    std::string long_text(5000, 'x');
    EXPECT_EQ(stringPrintf("%s[%d]", long_text.c_str(), 7), long_text + "[7]");
}

}  // namespace
}  // namespace corvane
