/*
 * Builds and sends a failed-dial report. The constructor fills in defaults for the environment.
 * Start stores the error facts and launches a worker that form-encodes them with BuildBody and
 * posts them through PostConfirmed; the result goes back as MSG_REPORT_RESULT. The error fields
 * must be set before the worker starts because BuildBody reads them on that thread.
 */
#include "center/ErrorReporter.h"

#include "base/BuildSettings.h"
#include "base/MessageFormat.h"
#include "base/Messages.h"
#include "center/FormEncoding.h"
#include "center/ServerEntry.h"

namespace corvane {

std::string WinVerText(const std::string& name, const std::string& servicePack, unsigned build) {
    // Only the low 16 bits of the build are printed, so a build of 0x11DB0 gives 7600.
    return stringPrintf("%s, %s, %d", name.c_str(), servicePack.c_str(), static_cast<int>(build & 0xFFFF));
}

ErrorReporter::ErrorReporter(ReportEnvironment environment, Prompt* prompt)
    : environment_(std::move(environment)), prompt_(prompt) {
    if (environment_.clientVersion.empty()) environment_.clientVersion = build::kProductVersion;
    // A report always has a clock, so BuildBody can call now() without a check; the address and OS
    // hooks stay optional and are tested before use.
    if (!environment_.now) environment_.now = [] { return std::time(nullptr); };
}

std::string ErrorReporter::BuildBody() const {
    uint32_t address = environment_.clientAddress ? environment_.clientAddress() : 0;
    std::time_t now = environment_.now();
    std::tm utc{};
    gmtime_r(&now, &utc);
    char time[32];
    // strftime returns the count of characters written, 19 for this format, or 0 on failure, which
    // leaves the time text empty rather than reading the uninitialized buffer.
    std::string gmtTime(time, std::strftime(time, sizeof time, "%Y-%m-%d %H:%M:%S", &utc));
    std::string winVer = environment_.osVersion ? environment_.osVersion() : WinVerText("", "", 0);
    std::string errorCode = std::to_string(errorNumber_);
    std::string clientIp = DottedAddress(address);
    return FormBody({{"username", call_.userName},
                     {"password", call_.password},
                     {"errorcode", errorCode},
                     {"errormsg", errorMessage_},
                     {"client_ip", clientIp},
                     {"server_host", serverAddress_},
                     {"client_gmt_time", gmtTime},
                     {"win_ver", winVer},
                     {"client_ver", environment_.clientVersion}});
}

bool ErrorReporter::Start(int errorNumber, const std::string& errorMessage, const std::string& serverAddress) {
    errorNumber_ = errorNumber;
    errorMessage_ = errorMessage;
    serverAddress_ = serverAddress;
    bool started = worker_.start([this](const StopEvent& stop) {
        int code = PostConfirmed(call_, BuildBody(), stop, errorText_);
        // wParam is 1 only when PostConfirmed returned 0, and lParam carries its code either way.
        if (call_.notify) call_.notify->post(MSG_REPORT_RESULT, code == 0 ? 1 : 0, code);
    });
    if (!started && prompt_) prompt_->ask("CreateThread failed.", "", PromptButtons::Ok, PromptIcon::Error);
    return started;
}

bool ErrorReporter::Stop() {
    worker_.stop();
    return true;
}

}  // namespace corvane
