// Keeps the first diagnostic the XML parser reports for a center reply.
#pragma once

#include <string>

#include <xercesc/sax/HandlerBase.hpp>

namespace corvane {

class ResultParseHandler : public xercesc::HandlerBase {
public:
    void warning(const xercesc::SAXParseException& e) override;
    void error(const xercesc::SAXParseException& e) override;
    void fatalError(const xercesc::SAXParseException& e) override;
    void resetErrors() override {}

    // Forgets the recorded message, for the next document.
    void clear() {
        recorded_ = false;
        message_.clear();
    }

    bool hasMessage() const { return recorded_; }
    const std::string& message() const { return message_; }

private:
    void record(const char* kind, const xercesc::SAXParseException& e);

    bool recorded_ = false;
    std::string message_;
};

}  // namespace corvane
