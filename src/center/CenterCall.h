// What the session-clearing and error-report requests send besides their own fields: the
// center, the script, the subscriber's credentials and the session cookie of the last
// authentication.
#pragma once

#include <string>

#include "base/MessageTarget.h"
#include "base/StopEvent.h"
#include "center/HttpExchange.h"

namespace corvane {

// Result codes of MSG_CLEAR_RESULT and MSG_REPORT_RESULT (lParam when wParam is 0).
enum CenterCallCode : int {
    CALL_QUERY_FAILED = 1,
    CALL_READ_FAILED = 2,
    CALL_OPEN_FAILED = 3,
    CALL_CONNECT_FAILED = 4,
    CALL_REQUEST_FAILED = 5,
    CALL_SEND_FAILED = 6,
    CALL_NOT_CONFIRMED = 10,
    CALL_NO_STATUS = 11,
    CALL_BAD_STATUS = 12,
};

struct CenterCall {
    std::string centerHost;
    std::string scriptPath;
    std::string userName;
    std::string password;
    std::string sessionCookie;  // "name=value", sent as a cookie, never in the body
    MessageTarget* notify = nullptr;
    HttpOptions httpOptions;
};

// Posts `body` to the call's center and script and checks that the answer confirms it (a
// status of 200 and the word "SUCCESS" anywhere in the body). Returns 0 or a result code;
// `errorText` gets the failure's text where the code has one.
int PostConfirmed(const CenterCall& call, const std::string& body, const StopEvent& stop, std::string& errorText);

}  // namespace corvane
