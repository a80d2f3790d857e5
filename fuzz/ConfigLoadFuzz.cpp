// Configuration files of any content: Load either takes the file or resets it to the
// default document (keeping the damaged one as a backup); every accessor and Save then work.
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/Prompt.h"
#include "config/ConfigDocument.h"
#include "config/XmlPlatform.h"

namespace {

class SilentPrompt : public corvane::Prompt {
public:
    int ask(const std::string&, const std::string&, corvane::PromptButtons, corvane::PromptIcon) override {
        return corvane::IDOK;
    }
};

std::string configFolder;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char pattern[] = "/tmp/fuzz-config-XXXXXX";
    const char* home = mkdtemp(pattern);
    if (!home) std::abort();
    setenv("XDG_CONFIG_HOME", home, 1);
    setenv("XDG_CONFIG_DIRS", (std::string(home) + "/xdg").c_str(), 1);
    configFolder = std::string(home) + "/Corvane";
    if (corvane::InitializeXmlPlatform("en_US")) std::abort();  // a text means it failed
    // The first Load creates the folder and copies the grammar into it.
    SilentPrompt prompt;
    corvane::ConfigDocument first(prompt);
    if (!first.Load()) {
        std::fprintf(stderr, "first load failed: %s\n", first.LastError().c_str());
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Every damaged input leaves a backup of its own; they are not what is fuzzed here, and
    // thousands of them would only slow each Load down.
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(configFolder, error))
        if (entry.path().filename().string().rfind("varnexcw.cfg.bak", 0) == 0) std::filesystem::remove(entry.path(), error);
    {
        std::ofstream file(configFolder + "/varnexcw.cfg", std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    SilentPrompt prompt;
    corvane::ConfigDocument config(prompt);
    // Load must always succeed: a file it cannot take is replaced by the default document.
    if (!config.Load()) {
        std::fprintf(stderr, "load failed: %s\n", config.LastError().c_str());
        std::abort();
    }
    config.GetConnectionPolicy();
    config.GetRetryEnabled();
    config.GetRetryLimit();
    config.GetRetryAlternative();
    config.GetAutorunSilent();
    config.GetRouteUse();
    config.GetCenterHost();
    config.GetAuthProc();
    for (int i = 0, n = config.GetRouteItemCount(); i < n && i < 16; ++i) config.GetRouteItem(i);
    std::vector<std::string> users;
    int last = -1;
    config.ListSavedUsers(users, last);
    for (const std::string& user : users) config.FindCredential(user);
    config.SetRetryLimit(4);
    if (!config.Save()) std::abort();
    return 0;
}
