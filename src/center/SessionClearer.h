// Asks the center to drop a session of the subscriber that was not released ("web" after a
// duplicate log-in, "ppp" after the server refused a dial).
#pragma once

#include <string>

#include "base/Prompt.h"
#include "base/WorkerThread.h"
#include "center/CenterCall.h"

namespace corvane {

class SessionClearer {
public:
    explicit SessionClearer(Prompt* prompt = nullptr) : prompt_(prompt) {}
    ~SessionClearer() { Stop(); }
    SessionClearer(const SessionClearer&) = delete;
    SessionClearer& operator=(const SessionClearer&) = delete;

    // Filled by the page before Start.
    CenterCall& Call() { return call_; }

    // Posts "username=…&password=…&at=<kind>"; the result arrives as MSG_CLEAR_RESULT.
    bool Start(const std::string& kind);
    bool Stop();
    bool IsRunning() const { return worker_.isStarted(); }
    const std::string& LastErrorText() const { return errorText_; }

private:
    Prompt* prompt_;
    CenterCall call_;
    std::string kind_;
    std::string errorText_;
    WorkerThread worker_;
};

}  // namespace corvane
