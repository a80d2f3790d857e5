#include "app/StartupSequence.h"

#include <clocale>

#include "base/Strings.h"
#include "config/ConfigDocument.h"

namespace corvane {

StartupSequence::StartupSequence(StartupEnvironment environment, Prompt& prompt)
    : environment_(std::move(environment)), prompt_(prompt) {}

StartupSequence::~StartupSequence() {
    if (xmlStarted_) environment_.xml.terminate();
}

void StartupSequence::tell(unsigned messageId) {
    prompt_.ask(loadString(messageId), loadString(IDS_APP_TITLE), PromptButtons::Ok, PromptIcon::Warning);
}

bool StartupSequence::run() {
    if (environment_.ipSecCheck && !environment_.ipSecCheck(prompt_)) return false;

    std::setlocale(LC_ALL, "");

    // Sockets and COM need no start on this platform (messages 103 and 100 stay unused).

    if (!environment_.xml.initialize()) {
        tell(IDS_XML_INIT_FAILED);
        return false;
    }
    xmlStarted_ = true;

    if (environment_.devices.deviceCount() == 0) {
        tell(IDS_NO_RAS_DEVICE);
        return false;
    }

    if (!NetworkCheckPasses(environment_.network.read())) {
        tell(IDS_NO_NETWORK);
        return false;
    }

    // A lock that cannot be made at all (no runtime folder) does not keep the user out.
    if (environment_.lock.acquire() == InstanceLock::Result::HeldByAnother) {
        tell(IDS_ALREADY_RUNNING);
        return false;
    }
    return true;
}

bool LoadConfigurationOrReport(ConfigDocument& config, Prompt& prompt) {
    if (config.Load()) return true;
    ReportConfigurationError(config, prompt);
    return false;
}

void ReportConfigurationError(const ConfigDocument& config, Prompt& prompt) {
    prompt.ask(config.LastError(), loadString(IDS_SETTING_ERROR) + " - " + loadString(IDS_APP_TITLE),
               PromptButtons::Ok, PromptIcon::Error);
}

}  // namespace corvane
