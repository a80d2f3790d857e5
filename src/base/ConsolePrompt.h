// Message boxes for a process without a display: each message goes to standard error, and a
// question is declined, since nobody is there to answer it.
#pragma once

#include <cstdio>

#include "base/Prompt.h"

namespace corvane {

class ConsolePrompt final : public Prompt {
public:
    explicit ConsolePrompt(std::FILE* out = stderr) : out_(out) {}

    // Writes "caption: text" and a line feed. Answers IDOK to a notice, IDNO where No is
    // offered, else IDCANCEL (IDABORT for Abort/Retry/Ignore).
    int ask(const std::string& text, const std::string& caption, PromptButtons buttons, PromptIcon icon) override;

private:
    std::FILE* out_;
};

}  // namespace corvane
