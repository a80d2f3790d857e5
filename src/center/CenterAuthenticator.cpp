/*
 * Runs the center log-in on a worker thread: run builds one form body, tries each candidate host
 * in turn until one answers, stores the answering host and session cookie, hands the answer body
 * to the CenterReply member for parsing, and posts MSG_AUTH_RESULT with wParam 1 on success or 0
 * with a result code. Start stores the credentials and target before the worker starts. Stop, also
 * called by the destructor, waits for the worker, so the result fields are read only after it
 * returns.
 */
#include "center/CenterAuthenticator.h"

#include "base/BuildSettings.h"
#include "base/Messages.h"
#include "center/CenterErrorText.h"
#include "center/CenterHosts.h"
#include "center/FormEncoding.h"

namespace corvane {

// Takes the text before the first ';' (all of it when there is none) and trims spaces and tabs at
// both ends: " SID=abc; Path=/" gives "SID=abc".
std::string CookiePair(std::string_view setCookie) {
    std::string_view pair = setCookie.substr(0, setCookie.find(';'));
    while (!pair.empty() && (pair.front() == ' ' || pair.front() == '\t')) pair.remove_prefix(1);
    while (!pair.empty() && (pair.back() == ' ' || pair.back() == '\t')) pair.remove_suffix(1);
    return std::string(pair);
}

CenterAuthenticator::CenterAuthenticator(Prompt* prompt, std::string grammarFolder)
    : prompt_(prompt), reply_(std::move(grammarFolder)) {}

// Stopping first keeps the worker from running on members that are being destroyed.
CenterAuthenticator::~CenterAuthenticator() { Stop(); }

bool CenterAuthenticator::Start(const std::string& userName, const std::string& password,
                                const std::string& centerHost, const std::string& scriptPath,
                                MessageTarget* notify) {
    userName_ = userName;
    password_ = password;
    centerHost_ = centerHost;
    scriptPath_ = scriptPath;
    notify_ = notify;
    // The fields above are written before the thread exists, so run reads them with no locking.
    if (!worker_.start([this](const StopEvent& stop) { run(stop); })) {
        if (prompt_) prompt_->ask("CreateThread failed.", "", PromptButtons::Ok, PromptIcon::Error);
        return false;
    }
    return true;
}

bool CenterAuthenticator::Stop() {
    worker_.stop();
    return true;
}

void CenterAuthenticator::fail(uint32_t number, const std::string& description) {
    errorNumber_ = number;
    reply_.SetErrorText(BuildErrorText(number, description));
}

void CenterAuthenticator::run(const StopEvent& stop) {
    auto post = [this](uintptr_t wParam, intptr_t lParam) {
        if (notify_) notify_->post(MSG_AUTH_RESULT, wParam, lParam);
    };
    // Built once and sent unchanged to each candidate.
    const std::string body = FormBody({{"username", userName_},
                                       {"password", password_},
                                       {"version", build::kProductVersion},
                                       {"locale", "ko"}});
    for (const std::string& candidate : CandidateHosts(centerHost_)) {
        if (!IsValidHostText(candidate)) {
            // An invalid host text records the name-not-resolved failure and moves on; if every
            // candidate is invalid, the loop ends and AUTH_NO_HOST is posted.
            fail(ERROR_INTERNET_NAME_NOT_RESOLVED, {});
            continue;
        }
        HttpRequest request;
        request.method = "POST";
        request.url = CenterUrl(candidate, scriptPath_);
        request.accept = "application/xml, text/xml";
        request.body = body;
        HttpOutcome outcome = PerformHttp(request, httpOptions_, &stop);
        if (!outcome.answered()) {
            fail(outcome.errorNumber, outcome.errorDescription);
            if (outcome.stopped) break;  // asked to stop: no further candidate
            continue;
        }

        // This candidate took the request; whatever follows, no other one is tried.
        answeringHost_ = candidate;
        int code = 0;
        if (outcome.readFailed) {
            // The reason of this failure, never a text left from an earlier request.
            fail(outcome.errorNumber, outcome.errorDescription);
            code = AUTH_READ_FAILED;
        }
        // The status check runs after the read check and replaces its code: a failed read with
        // status 500 posts AUTH_BAD_STATUS with the server error text.
        if (outcome.status == 0) {
            reply_.SetErrorText(std::string(kCommunicationErrorText));
            code = AUTH_NO_STATUS;
        } else if (outcome.status != 200) {
            reply_.SetErrorText(std::string(kServerErrorText));
            code = AUTH_BAD_STATUS;
        }
        // The cookie is kept whenever the answer set one, even when the status or the reply fails.
        if (!outcome.setCookie.empty()) sessionCookie_ = CookiePair(outcome.setCookie);
        if (code != 0) {
            post(0, code);
        } else if (reply_.ParseReply(outcome.body)) {
            post(1, 0);
        } else {
            post(0, AUTH_REPLY_REJECTED);
        }
        return;
    }
    // Reached when no candidate answered, including after a stop request broke the loop.
    post(0, AUTH_NO_HOST);
}

}  // namespace corvane
