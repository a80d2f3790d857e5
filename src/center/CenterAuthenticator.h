// Sends the subscriber's user name and password to the authentication center on a worker
// thread and keeps the center's reply for the pages to read.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/MessageTarget.h"
#include "base/Prompt.h"
#include "base/WorkerThread.h"
#include "center/CenterReply.h"
#include "center/HttpExchange.h"

namespace corvane {

// Result codes of MSG_AUTH_RESULT (lParam when wParam is 0).
enum AuthResultCode : int {
    AUTH_QUERY_FAILED = 1,
    AUTH_READ_FAILED = 2,
    AUTH_NO_HOST = 4,
    AUTH_NOT_STARTED = 9,
    AUTH_REPLY_REJECTED = 10,
    AUTH_NO_STATUS = 11,
    AUTH_BAD_STATUS = 12,
};

// "name=value" of a Set-Cookie header value: the text before the first ";", trimmed.
std::string CookiePair(std::string_view setCookie);

class CenterAuthenticator {
public:
    // `prompt` shows "CreateThread failed." when the worker cannot start (may be null);
    // `grammarFolder` is where replies may take external grammars from (default: the
    // program's folder).
    explicit CenterAuthenticator(Prompt* prompt = nullptr, std::string grammarFolder = {});
    ~CenterAuthenticator();
    CenterAuthenticator(const CenterAuthenticator&) = delete;
    CenterAuthenticator& operator=(const CenterAuthenticator&) = delete;

    // Starts the request; the result arrives at `notify` as MSG_AUTH_RESULT. False when the
    // worker could not start (the caller then posts code 9 itself).
    bool Start(const std::string& userName, const std::string& password, const std::string& centerHost,
               const std::string& scriptPath, MessageTarget* notify);
    // Asks the worker to stop and waits for it; true when nothing is left running.
    bool Stop();
    // A worker is held (from Start until Stop), even when it has already posted its result.
    bool IsRunning() const { return worker_.isStarted(); }

    // Read after the result arrived and Stop returned.
    const std::string& GetAnsweringHost() const { return answeringHost_; }
    const std::string& GetSessionCookie() const { return sessionCookie_; }
    // The user name and password of the last request.
    const std::string& GetUserName() const { return userName_; }
    const std::string& GetPassword() const { return password_; }
    const std::string& LastErrorText() const { return reply_.ErrorText(); }
    uint32_t LastErrorNumber() const { return errorNumber_; }

    // Time-outs and test redirections for the requests.
    void SetHttpOptions(HttpOptions options) { httpOptions_ = std::move(options); }
    const HttpOptions& GetHttpOptions() const { return httpOptions_; }

    // The reply document (valid after an accepted reply).
    CenterReply& Reply() { return reply_; }
    const CenterReply& Reply() const { return reply_; }
    bool ParseReply(std::string_view body) { return reply_.ParseReply(body); }
    bool IsSuccess() const { return reply_.IsSuccess(); }
    CenterErrorCode GetErrorCode() const { return reply_.GetErrorCode(); }
    std::string GetErrorText() const { return reply_.GetErrorText(); }
    std::string GetErrorLink() const { return reply_.GetErrorLink(); }
    void GetServerNames(std::vector<std::string>& names, bool includeLimited) const {
        reply_.GetServerNames(names, includeLimited);
    }
    size_t GetNoteCount() const { return reply_.GetNoteCount(); }
    std::unique_ptr<CenterNote> GetNote(size_t index) const { return reply_.GetNote(index); }
    std::unique_ptr<CenterNote> MakeExpiryNote(std::string_view centerHost) const {
        return reply_.MakeExpiryNote(centerHost);
    }
    bool GetLastLogin(CenterDate& date) const { return reply_.GetLastLogin(date); }
    std::string GetLastLoginText() const { return reply_.GetLastLoginText(); }
    CenterDate GetExpiry() const { return reply_.GetExpiry(); }
    std::string GetExpiryText() const { return reply_.GetExpiryText(); }
    bool IsExpiringSoon() const { return reply_.IsExpiringSoon(); }
    bool IsStaticAddress() const { return reply_.IsStaticAddress(); }
    uint32_t GetStaticAddress() const { return reply_.GetStaticAddress(); }
    std::string GetNoticeMessage() const { return reply_.GetNoticeMessage(); }

private:
    void run(const StopEvent& stop);
    void fail(uint32_t number, const std::string& description);

    Prompt* prompt_;
    std::string userName_;
    std::string password_;
    std::string centerHost_;
    std::string answeringHost_;
    std::string scriptPath_;
    std::string sessionCookie_;
    uint32_t errorNumber_ = 0;
    MessageTarget* notify_ = nullptr;
    CenterReply reply_;
    HttpOptions httpOptions_;
    WorkerThread worker_;
};

}  // namespace corvane
