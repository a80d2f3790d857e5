// Questions and notices shown to the user in a message box. The program shows a real box,
// tests answer from a script. Button and answer values are the usual message-box ones.
#pragma once

#include <string>

namespace corvane {

enum class PromptButtons { Ok = 0, OkCancel = 1, AbortRetryIgnore = 2, YesNoCancel = 3, YesNo = 4, RetryCancel = 5 };
enum class PromptIcon { None = 0, Error = 0x10, Question = 0x20, Warning = 0x30, Information = 0x40 };

inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDABORT = 3;
inline constexpr int IDRETRY = 4;
inline constexpr int IDIGNORE = 5;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

class Prompt {
public:
    virtual ~Prompt() = default;
    // Shows `text` with `caption`; returns the answer (IDOK, IDYES, …).
    virtual int ask(const std::string& text, const std::string& caption, PromptButtons buttons,
                    PromptIcon icon) = 0;
};

}  // namespace corvane
