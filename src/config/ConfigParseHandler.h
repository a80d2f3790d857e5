// Error handler for parsing the configuration file: keeps the first problem reported, across
// every parse it is used for, so a failed load names its original cause.
#pragma once

#include <xercesc/sax/ErrorHandler.hpp>

#include <string>

namespace corvane {

class ConfigParseHandler : public XERCES_CPP_NAMESPACE::ErrorHandler {
public:
    void warning(const XERCES_CPP_NAMESPACE::SAXParseException& e) override;
    void error(const XERCES_CPP_NAMESPACE::SAXParseException& e) override;
    void fatalError(const XERCES_CPP_NAMESPACE::SAXParseException& e) override;
    // Deliberately keeps the stored message: the parser resets its handler before each parse.
    void resetErrors() override {}

    // A problem the parser threw instead of reporting (an XML declaration whose version the
    // library refuses, for one), kept like the reported ones: only when none came first.
    void takeThrown(const std::string& message) {
        if (taken_) return;
        taken_ = true;
        message_ = message;
    }

    bool hasMessage() const { return taken_; }
    const std::string& message() const { return message_; }

private:
    void take(const char* kind, const XERCES_CPP_NAMESPACE::SAXParseException& e);

    bool taken_ = false;
    std::string message_;
};

}  // namespace corvane
