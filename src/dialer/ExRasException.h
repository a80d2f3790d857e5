// A failed remote-access step: where it failed (the what-text), the dialer state at that
// moment and the service's error code, which errorText turns into a readable text.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

namespace corvane {

class RemoteAccess;

// The readable text of a remote-access error code in the user's language, when this
// program has one.
std::optional<std::string> rasErrorString(std::uint32_t code);

class ExRasException : public std::runtime_error {
public:
    // `service` is the remote-access service whose call failed (nullptr when none did); it
    // must outlive the exception.
    ExRasException(const std::string& where, int state, std::uint32_t code, RemoteAccess* service = nullptr)
        : std::runtime_error(where), state(state), code(code), service(service) {}

    // Copies keep where, state, code and service; the text buffer is filled anew by errorText.
    ExRasException(const ExRasException& other)
        : std::runtime_error(other), state(other.state), code(other.code), service(other.service) {}
    ExRasException& operator=(const ExRasException& other) {
        std::runtime_error::operator=(other);
        state = other.state;
        code = other.code;
        service = other.service;
        errorBuffer.clear();
        return *this;
    }

    // The readable text of `code`: this program's text for the code, else the service's own
    // text (RemoteAccess::errorString), else "error code[<code>]" with the code as a signed
    // decimal.
    const std::string& errorText();

    int state;
    std::uint32_t code;
    RemoteAccess* service;

private:
    std::string errorBuffer;
};

}  // namespace corvane
