/*
 * Writes and flushes each prompt at once, then returns a fixed declining answer chosen only by the
 * button set.
 */
#include "base/ConsolePrompt.h"

namespace corvane {

int ConsolePrompt::ask(const std::string& text, const std::string& caption, PromptButtons buttons, PromptIcon) {
    std::fprintf(out_, "%s%s%s\n", caption.c_str(), caption.empty() ? "" : ": ", text.c_str());
    std::fflush(out_);
    switch (buttons) {
    case PromptButtons::Ok: return IDOK;
    case PromptButtons::YesNo:
    case PromptButtons::YesNoCancel: return IDNO;
    case PromptButtons::AbortRetryIgnore: return IDABORT;
    case PromptButtons::OkCancel:
    case PromptButtons::RetryCancel: return IDCANCEL;
    }
    // Reached only for a PromptButtons value outside its named cases.
    return IDCANCEL;
}

}  // namespace corvane
