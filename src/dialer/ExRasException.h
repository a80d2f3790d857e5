// A failed remote-access step: where it failed (the what-text), the dialer state at that
// moment and the service's error code, which errorText turns into a readable text.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

namespace corvane {

// The readable text of a remote-access error code in the user's language, when this
// program has one.
std::optional<std::string> rasErrorString(std::uint32_t code);

class ExRasException : public std::runtime_error {
public:
    ExRasException(const std::string& where, int state, std::uint32_t code)
        : std::runtime_error(where), state(state), code(code) {}

    // Copies keep where, state and code; the text buffer is filled anew by errorText.
    ExRasException(const ExRasException& other)
        : std::runtime_error(other), state(other.state), code(other.code) {}
    ExRasException& operator=(const ExRasException& other) {
        std::runtime_error::operator=(other);
        state = other.state;
        code = other.code;
        errorBuffer.clear();
        return *this;
    }

    // The readable text of `code`: this program's text for the code, else "error code[<code>]"
    // with the code as a signed decimal.
    const std::string& errorText();

    int state;
    std::uint32_t code;

private:
    std::string errorBuffer;
};

}  // namespace corvane
