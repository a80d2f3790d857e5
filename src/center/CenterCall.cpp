/*
 * Sends one confirmed request for the session-clearing and error-report calls: the host is
 * checked, the body is posted with the session cookie, and the outcome is mapped to a
 * CenterCallCode, with the user-facing text written to errorText.
 */
#include "center/CenterCall.h"

#include "center/CenterErrorText.h"
#include "center/CenterHosts.h"

namespace corvane {

int PostConfirmed(const CenterCall& call, const std::string& body, const StopEvent& stop, std::string& errorText) {
    if (!IsValidHostText(call.centerHost)) {
        errorText = BuildErrorText(ERROR_INTERNET_NAME_NOT_RESOLVED);
        return CALL_CONNECT_FAILED;
    }
    HttpRequest request;
    request.method = "POST";
    request.url = CenterUrl(call.centerHost, call.scriptPath);
    request.accept = "text/plain, text/html";
    request.body = body;
    request.cookie = call.sessionCookie;
    HttpOutcome outcome = PerformHttp(request, call.httpOptions, &stop);
    // Each failed stage before an answer maps to its own code, with the text built from the HTTP
    // client's number and description.
    switch (outcome.stage) {
        case HttpOutcome::Stage::Open:
            errorText = BuildErrorText(outcome.errorNumber, outcome.errorDescription);
            return CALL_OPEN_FAILED;
        case HttpOutcome::Stage::Request:
            errorText = BuildErrorText(outcome.errorNumber, outcome.errorDescription);
            return CALL_REQUEST_FAILED;
        case HttpOutcome::Stage::Send:
            errorText = BuildErrorText(outcome.errorNumber, outcome.errorDescription);
            return CALL_SEND_FAILED;
        case HttpOutcome::Stage::Answered:
            break;
    }
    // A failed read alone returns CALL_READ_FAILED and does not touch errorText; a status of 0 or
    // other than 200 then replaces that code.
    int code = outcome.readFailed ? CALL_READ_FAILED : 0;
    if (outcome.status == 0) {
        errorText = std::string(kCommunicationErrorText);
        code = CALL_NO_STATUS;
    } else if (outcome.status != 200) {
        errorText = std::string(kServerErrorText);
        code = CALL_BAD_STATUS;
    }
    if (code != 0) return code;
    // The match is a case-sensitive substring, so "SUCCESSFUL" also confirms.
    return outcome.body.find("SUCCESS") != std::string::npos ? 0 : CALL_NOT_CONFIRMED;
}

}  // namespace corvane
