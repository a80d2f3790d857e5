// Tells the center about a failed dial: the error, the client's address, the server, the
// time, the operating system and the program's version.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>

#include "base/Prompt.h"
#include "base/WorkerThread.h"
#include "center/CenterCall.h"

namespace corvane {

// Where the report's facts about this computer come from. The wizard fills these from the
// routing table and the system information; each is asked on the report's worker thread.
struct ReportEnvironment {
    // The local IPv4 address of the interface with the default route (network byte
    // order), 0 when there is none or the tables cannot be read.
    std::function<uint32_t()> clientAddress;
    // "<name>, <service pack>, <build>" of the operating system.
    std::function<std::string()> osVersion;
    // The program's product version.
    std::string clientVersion;
    // The clock (seconds since 1970, UTC).
    std::function<std::time_t()> now;
};

// The environment of this computer: the client address from the kernel's routing table, the
// operating-system text (`osVersion`, or the system's name, service-pack text and build when
// none is given) and the build's product version.
ReportEnvironment SystemReportEnvironment(std::function<std::string()> osVersion = {});

// The report's win_ver text: "%s, %s, %d" with the build's low 16 bits.
std::string WinVerText(const std::string& name, const std::string& servicePack, unsigned build);

class ErrorReporter {
public:
    explicit ErrorReporter(ReportEnvironment environment, Prompt* prompt = nullptr);
    ~ErrorReporter() { Stop(); }
    ErrorReporter(const ErrorReporter&) = delete;
    ErrorReporter& operator=(const ErrorReporter&) = delete;

    CenterCall& Call() { return call_; }

    // Sends the report for a dial error; the result arrives as MSG_REPORT_RESULT.
    bool Start(int errorNumber, const std::string& errorMessage, const std::string& serverAddress);
    bool Stop();
    bool IsRunning() const { return worker_.isStarted(); }
    const std::string& LastErrorText() const { return errorText_; }

    // The form body of a report (every value form-encoded).
    std::string BuildBody() const;

private:
    ReportEnvironment environment_;
    Prompt* prompt_;
    CenterCall call_;
    int errorNumber_ = 0;
    std::string errorMessage_;
    std::string serverAddress_;
    std::string errorText_;
    WorkerThread worker_;
};

}  // namespace corvane
