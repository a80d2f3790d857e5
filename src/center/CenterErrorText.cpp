/*
 * Builds the text the user sees for an HTTP client failure number, preferring a stored message,
 * then the description with its number, then the bare number.
 */
#include "center/CenterErrorText.h"

#include <algorithm>

#include "base/MessageFormat.h"
#include "base/Strings.h"

namespace corvane {

std::string BuildErrorText(uint32_t errorNumber, std::string_view description) {
    switch (errorNumber) {
        case ERROR_INTERNET_NAME_NOT_RESOLVED: return loadString(12001);
        case ERROR_INTERNET_CANNOT_CONNECT: return loadString(12002);
        case ERROR_INTERNET_CONNECTION_ABORTED: return loadString(12003);
        case ERROR_INTERNET_CONNECTION_RESET: return loadString(12004);
        case ERROR_INTERNET_TIMEOUT: return loadString(12005);
        default: break;
    }
    if (description.empty()) return stringPrintf("ErrorCode:%d", static_cast<int>(errorNumber));
    std::string text(description);
    // Line breaks are removed so the text stays on one line: "Timed out\n" with 12345 gives "Timed
    // out(12345)".
    text.erase(std::remove(text.begin(), text.end(), '\n'), text.end());
    return formatMessage("%1!s!(%2!d!)", {text, errorNumber});
}

}  // namespace corvane
