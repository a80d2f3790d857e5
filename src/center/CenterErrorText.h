// Error numbers of the center requests and the text the user sees for each.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace corvane {

// The HTTP client's failure numbers. They keep the classic numbering of the platform's
// internet API, which the message texts 12001–12005 quote.
inline constexpr uint32_t ERROR_INTERNET_TIMEOUT = 12002;
inline constexpr uint32_t ERROR_INTERNET_INTERNAL_ERROR = 12004;
inline constexpr uint32_t ERROR_INTERNET_NAME_NOT_RESOLVED = 12007;
inline constexpr uint32_t ERROR_INTERNET_OPERATION_CANCELLED = 12017;
inline constexpr uint32_t ERROR_INTERNET_CANNOT_CONNECT = 12029;
inline constexpr uint32_t ERROR_INTERNET_CONNECTION_ABORTED = 12030;
inline constexpr uint32_t ERROR_INTERNET_CONNECTION_RESET = 12031;

// Texts of the status checks shared by every center request.
inline constexpr std::string_view kCommunicationErrorText = "COMMUNICATION ERROR (11)";
inline constexpr std::string_view kServerErrorText = "SERVER ERROR";

// The text for a failure number: the five common network failures get their messages
// (12001–12005) in the user's language; any other number with a known description gives
// "<description>(<number>)", without one "ErrorCode:<number>".
std::string BuildErrorText(uint32_t errorNumber, std::string_view description = {});

}  // namespace corvane
