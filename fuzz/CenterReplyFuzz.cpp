// Center replies of any shape: the parser and every accessor must neither crash nor read
// anything outside the grammar folder.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "center/CenterReply.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // An empty folder: external grammars can never be found, inline ones still validate.
    static const std::string folder = [] {
        char pattern[] = "/tmp/fuzz-reply-XXXXXX";
        const char* made = mkdtemp(pattern);
        return std::string(made ? made : "/nonexistent");
    }();
    corvane::CenterReply reply(folder);
    reply.ParseReply(std::string_view(reinterpret_cast<const char*>(data), size));
    if (reply.HasDocument()) {
        reply.IsSuccess();
        reply.GetErrorCode();
        reply.GetErrorText();
        reply.GetErrorLink();
        std::vector<std::string> names;
        reply.GetServerNames(names, true);
        for (size_t i = 0, n = reply.GetNoteCount(); i < n && i < 64; ++i) reply.GetNote(i);
        reply.MakeExpiryNote("center.example");
        reply.GetLastLoginText();
        reply.GetExpiryText();
        reply.IsExpiringSoon();
        reply.GetStaticAddress();
        reply.GetNoticeMessage();
    }
    return 0;
}
