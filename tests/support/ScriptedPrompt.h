// A Prompt for tests: records every question and answers from a script (IDOK when empty).
#pragma once

#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "base/Prompt.h"

namespace corvane::testing {

struct AskedQuestion {
    std::string text;
    std::string caption;
    PromptButtons buttons;
    PromptIcon icon;
};

// Answers are used in the order given; once they run out, every question gets IDOK.
class ScriptedPrompt : public Prompt {
public:
    explicit ScriptedPrompt(std::deque<int> answers = {}) : answers_(std::move(answers)) {}

    // The question is recorded before answering, so questions answered with the default IDOK are
    // listed too.
    int ask(const std::string& text, const std::string& caption, PromptButtons buttons,
            PromptIcon icon) override {
        std::lock_guard lock(mutex_);
        asked_.push_back({text, caption, buttons, icon});
        if (answers_.empty()) return IDOK;
        int answer = answers_.front();
        answers_.pop_front();
        return answer;
    }

    void addAnswer(int answer) {
        std::lock_guard lock(mutex_);
        answers_.push_back(answer);
    }
    // Returns a copy taken under the lock, so a test can inspect it while another thread keeps
    // asking.
    std::vector<AskedQuestion> asked() const {
        std::lock_guard lock(mutex_);
        return asked_;
    }

private:
    // mutable so the const asked() can lock it.
    mutable std::mutex mutex_;
    std::deque<int> answers_;
    std::vector<AskedQuestion> asked_;
};

}  // namespace corvane::testing
