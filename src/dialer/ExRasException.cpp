/*
 * Turns remote-access error codes into readable text, looking in this program's string table first
 * and falling back to the numeric code.
 */
#include "dialer/ExRasException.h"

#include "base/MessageFormat.h"
#include "base/Strings.h"
#include "dialer/RemoteAccess.h"

namespace corvane {

namespace {
// Error texts are stored under 19000 + code.
constexpr unsigned kErrorTextBase = 19000;
constexpr std::uint32_t kHighestErrorCode = 999;
}  // namespace

std::optional<std::string> rasErrorString(std::uint32_t code) {
    // Only codes 1 to 999 have texts, at ids 19001 to 19999; e.g. code 5 is id 19005, tried in the
    // current language, then in English.
    if (code == 0 || code > kHighestErrorCode) return std::nullopt;
    unsigned id = kErrorTextBase + code;
    if (auto text = findString(id, currentLanguage()); text && !text->empty()) return text;
    if (auto text = findString(id, Language::English); text && !text->empty()) return text;
    return std::nullopt;
}

std::optional<std::string> RemoteAccess::errorString(std::uint32_t code) {
    return rasErrorString(code);
}

const std::string& ExRasException::errorText() {
    if (auto text = rasErrorString(code)) {
        errorBuffer = *text;
    } else if (auto own = service ? service->errorString(code) : std::nullopt; own && !own->empty()) {
        errorBuffer = *own;
    } else {
        // A code above INT_MAX prints as a negative number: 0xFFFFFFFF gives "error code[-1]".
        errorBuffer = stringPrintf("error code[%d]", static_cast<int>(code));
    }
    return errorBuffer;
}

}  // namespace corvane
