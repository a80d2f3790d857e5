// Message boxes shown with QMessageBox.
#pragma once

#include "base/Prompt.h"

namespace corvane {

class QtPrompt final : public Prompt {
public:
    int ask(const std::string& text, const std::string& caption, PromptButtons buttons, PromptIcon icon) override;
};

}  // namespace corvane
