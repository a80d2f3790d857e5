/*
 * Runs one blocking libcurl transfer and turns its result into an HttpOutcome. PerformHttp builds
 * the headers and options, then hands a shared Transfer record to three callbacks. onBody appends
 * the body under the size cap, onHeader notes status lines and the first cookie, and onProgress
 * aborts when the stop event is set. The stage moves through Open, Request, Send and Answered as
 * each step passes. After the transfer, the flags the callbacks left decide between an answered
 * reply, a failed read and a failure number.
 */
#include "center/HttpExchange.h"

#include <curl/curl.h>

#include <cerrno>
#include <memory>
#include <mutex>
#include <string_view>

#include "center/CenterErrorText.h"

namespace corvane {
namespace {

void globalInit() {
    // libcurl's global set-up is not safe to race with other threads' first use.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// State the callbacks share with PerformHttp through libcurl's user pointer; it lives on
// PerformHttp's stack for the whole transfer.
struct Transfer {
    const HttpOptions* options;
    const StopEvent* stop;
    HttpOutcome* outcome;
    bool sawStatusLine = false;
    bool sawCookie = false;
    bool overCap = false;
};

size_t onBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t bytes = size * count;
    // Example: with the default 4 MiB cap, a body already at 4,190,000 bytes rejects a further
    // 16,384-byte chunk whole.
    if (t->outcome->body.size() + bytes > t->options->maxBody) {
        t->overCap = true;
        return 0;  // makes libcurl end the transfer with a write error
    }
    t->outcome->body.append(data, bytes);
    return bytes;
}

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char a = text[i], b = prefix[i];
        if (a >= 'A' && a <= 'Z') a = char(a - 'A' + 'a');
        if (b >= 'A' && b <= 'Z') b = char(b - 'A' + 'a');
        if (a != b) return false;
    }
    return true;
}

size_t onHeader(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    std::string_view line(data, size * count);
    // Any status line marks the request as answered, whatever happens to the body afterwards.
    if (startsWithNoCase(line, "HTTP/")) {
        t->sawStatusLine = true;
    } else if (!t->sawCookie && startsWithNoCase(line, "Set-Cookie:")) {
        // 11 is the length of "Set-Cookie:"; once one cookie is stored, later Set-Cookie headers
        // are ignored.
        std::string_view value = line.substr(11);
        while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
        while (!value.empty() && (value.back() == '\r' || value.back() == '\n' || value.back() == ' '))
            value.remove_suffix(1);
        t->outcome->setCookie.assign(value);
        t->sawCookie = true;
    }
    return size * count;
}

int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* t = static_cast<Transfer*>(user);
    // A nonzero return makes libcurl abort with CURLE_ABORTED_BY_CALLBACK; libcurl calls this
    // about once a second even when no data flows, which bounds how long a stop takes.
    return t->stop && t->stop->isSet() ? 1 : 0;
}

// The failure number for a libcurl result that ended the request before an answer.
uint32_t failureNumber(CURLcode code, long osErrno) {
    switch (code) {
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY: return ERROR_INTERNET_NAME_NOT_RESOLVED;
        case CURLE_COULDNT_CONNECT: return ERROR_INTERNET_CANNOT_CONNECT;
        case CURLE_OPERATION_TIMEDOUT: return ERROR_INTERNET_TIMEOUT;
        case CURLE_ABORTED_BY_CALLBACK: return ERROR_INTERNET_OPERATION_CANCELLED;
        case CURLE_GOT_NOTHING: return ERROR_INTERNET_CONNECTION_ABORTED;
        case CURLE_SEND_ERROR:
        case CURLE_RECV_ERROR:
            // errno tells a peer reset apart from other send or receive failures.
            return osErrno == ECONNRESET ? ERROR_INTERNET_CONNECTION_RESET : ERROR_INTERNET_CONNECTION_ABORTED;
        default: return ERROR_INTERNET_INTERNAL_ERROR;
    }
}

using EasyHandle = std::unique_ptr<CURL, decltype(&curl_easy_cleanup)>;
using HeaderList = std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)>;

}  // namespace

HttpOutcome PerformHttp(const HttpRequest& request, const HttpOptions& options, const StopEvent* stop) {
    HttpOutcome outcome;
    globalInit();
    EasyHandle easy(curl_easy_init(), &curl_easy_cleanup);
    if (!easy) {
        outcome.stage = HttpOutcome::Stage::Open;
        outcome.errorNumber = ERROR_INTERNET_INTERNAL_ERROR;
        return outcome;
    }
    outcome.stage = HttpOutcome::Stage::Request;
    CURL* h = easy.get();
    Transfer transfer{&options, stop, &outcome};

    HeaderList headers(nullptr, &curl_slist_free_all);
    auto addHeader = [&headers](const std::string& line) {
        // curl_slist_append returns the list head, or null and leaves the old list intact. The old
        // pointer is released first because resetting a unique_ptr to the same head would free the
        // list just extended.
        if (curl_slist* grown = curl_slist_append(headers.get(), line.c_str())) {
            headers.release();
            headers.reset(grown);
            return true;
        }
        return false;
    };
    bool ok = true;
    if (!request.accept.empty()) ok = ok && addHeader("Accept: " + request.accept);
    if (request.method == "POST") {
        ok = ok && addHeader("Content-Type: application/x-www-form-urlencoded");
        ok = ok && addHeader("Accept-Charset:utf-8");
        ok = ok && addHeader("Expect:");  // send the small body at once, never wait for 100
    }
    HeaderList connectTo(nullptr, &curl_slist_free_all);
    for (const std::string& entry : options.connectTo) {
        if (curl_slist* grown = curl_slist_append(connectTo.get(), entry.c_str())) {
            connectTo.release();
            connectTo.reset(grown);
        } else {
            // A failed entry fails the whole request before anything is sent.
            ok = false;
        }
    }
    // Clamped to at least 1 second because a LOW_SPEED_TIME of 0 turns the stall check off.
    long stallSeconds = std::max<long>(1, static_cast<long>(options.stallTimeout.count()));

    ok = ok && curl_easy_setopt(h, CURLOPT_URL, request.url.c_str()) == CURLE_OK;
    // Only plain http is allowed.
    ok = ok && curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http") == CURLE_OK;
    ok = ok && curl_easy_setopt(h, CURLOPT_USERAGENT, kCenterUserAgent) == CURLE_OK;
    ok = ok && curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get()) == CURLE_OK;
    ok = ok && curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L) == CURLE_OK;
    // Turns off signal-based DNS time-outs, which libcurl needs when transfers run on threads
    // other than the main one.
    ok = ok && curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L) == CURLE_OK;
    ok = ok && curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS,
                                static_cast<long>(options.connectTimeout.count())) == CURLE_OK;
    ok = ok && curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L) == CURLE_OK;
    // With the 1 byte/s limit, a transfer that moves less than one byte per second for
    // stallSeconds seconds ends as a time-out.
    ok = ok && curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, stallSeconds) == CURLE_OK;
    ok = ok && curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &onBody) == CURLE_OK;
    ok = ok && curl_easy_setopt(h, CURLOPT_WRITEDATA, &transfer) == CURLE_OK;
    ok = ok && curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &onHeader) == CURLE_OK;
    ok = ok && curl_easy_setopt(h, CURLOPT_HEADERDATA, &transfer) == CURLE_OK;
    ok = ok && curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &onProgress) == CURLE_OK;
    ok = ok && curl_easy_setopt(h, CURLOPT_XFERINFODATA, &transfer) == CURLE_OK;
    // Progress must be switched on, or onProgress is never called and the stop event is ignored.
    ok = ok && curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L) == CURLE_OK;
    if (!request.cookie.empty()) ok = ok && curl_easy_setopt(h, CURLOPT_COOKIE, request.cookie.c_str()) == CURLE_OK;
    if (connectTo) ok = ok && curl_easy_setopt(h, CURLOPT_CONNECT_TO, connectTo.get()) == CURLE_OK;
    if (request.method == "POST") {
        // The size is set first so the body is sent by length rather than up to a zero byte;
        // libcurl does not copy it, and request outlives the transfer.
        ok = ok && curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE,
                                    static_cast<curl_off_t>(request.body.size())) == CURLE_OK;
        ok = ok && curl_easy_setopt(h, CURLOPT_POSTFIELDS, request.body.data()) == CURLE_OK;
    }
    if (!ok) {
        outcome.errorNumber = ERROR_INTERNET_INTERNAL_ERROR;
        return outcome;
    }

    outcome.stage = HttpOutcome::Stage::Send;
    CURLcode code = curl_easy_perform(h);
    long osErrno = 0;
    // The errno of the last socket failure, read for failureNumber's reset test.
    curl_easy_getinfo(h, CURLINFO_OS_ERRNO, &osErrno);
    outcome.stopped = code == CURLE_ABORTED_BY_CALLBACK;

    // A reply whose first line is no HTTP status line still means the server took the
    // request; only its status cannot be read.
    bool unreadableStatus = code == CURLE_WEIRD_SERVER_REPLY || code == CURLE_UNSUPPORTED_PROTOCOL;
    if (transfer.sawStatusLine || unreadableStatus) {
        outcome.stage = HttpOutcome::Stage::Answered;
        // Without a status line, status stays 0.
        if (transfer.sawStatusLine) curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &outcome.status);
        // A stopped transfer and an unreadable status are not read failures; a write error from
        // the cap is, and so are resets or stalls after the status line.
        outcome.readFailed = code != CURLE_OK && !outcome.stopped && !unreadableStatus;
        if (outcome.readFailed) {
            // Why the body could not be read, so the user is told the reason. A body over the
            // cap is cut off by us: the center's connection counts as aborted.
            outcome.errorNumber = transfer.overCap ? ERROR_INTERNET_CONNECTION_ABORTED : failureNumber(code, osErrno);
            if (outcome.errorNumber == ERROR_INTERNET_INTERNAL_ERROR) outcome.errorDescription = curl_easy_strerror(code);
        }
        return outcome;
    }
    // A malformed URL is a fault of the request, not of sending, so the stage goes back to
    // Request.
    if (code == CURLE_URL_MALFORMAT) outcome.stage = HttpOutcome::Stage::Request;
    outcome.errorNumber = failureNumber(code, osErrno);
    // Only the generic failure carries libcurl's text, since the specific numbers have their own
    // messages.
    if (outcome.errorNumber == ERROR_INTERNET_INTERNAL_ERROR) outcome.errorDescription = curl_easy_strerror(code);
    return outcome;
}

}  // namespace corvane
