/*
 * Sends the session-clearing post on a worker thread and posts MSG_CLEAR_RESULT with wParam 1 when
 * the code is 0, else 0, and the raw code in lParam.
 */
#include "center/SessionClearer.h"

#include "base/Messages.h"
#include "center/FormEncoding.h"

namespace corvane {

bool SessionClearer::Start(const std::string& kind) {
    kind_ = kind;
    bool started = worker_.start([this](const StopEvent& stop) {
        std::string body = FormBody({{"username", call_.userName}, {"password", call_.password}, {"at", kind_}});
        int code = PostConfirmed(call_, body, stop, errorText_);
        if (call_.notify) call_.notify->post(MSG_CLEAR_RESULT, code == 0 ? 1 : 0, code);
    });
    // The thread failure is shown only when a prompt was given.
    if (!started && prompt_) prompt_->ask("CreateThread failed.", "", PromptButtons::Ok, PromptIcon::Error);
    return started;
}

bool SessionClearer::Stop() {
    worker_.stop();
    return true;
}

}  // namespace corvane
