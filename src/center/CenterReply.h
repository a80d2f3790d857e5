// The center's reply to an authentication: parsing with the validating XML parser, the
// acceptance rule, and the accessors through which the pages read the outcome.
#pragma once

#include <cstdint>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "center/CenterDate.h"
#include "center/CenterErrorCode.h"
#include "center/CenterNote.h"

#include <xercesc/util/XercesDefs.hpp>

XERCES_CPP_NAMESPACE_BEGIN
class DOMDocument;
class DOMElement;
XERCES_CPP_NAMESPACE_END

namespace corvane {

class CenterReply {
public:
    // `grammarFolder` is the only folder external DTDs and schemas may come from; empty
    // means the program's folder.
    explicit CenterReply(std::string grammarFolder = {});
    ~CenterReply();
    CenterReply(const CenterReply&) = delete;
    CenterReply& operator=(const CenterReply&) = delete;

    // Parses `body` from memory and decides whether it is accepted: it must be valid against
    // the grammar it names, and a success reply must announce a static address. Sets the
    // error text (11101, 11501 or the XML library's message) when it returns false. A parsed
    // document replaces the previous one even when the acceptance rule rejects it.
    bool ParseReply(std::string_view body);

    bool HasDocument() const { return document_ != nullptr; }
    const std::string& ErrorText() const { return errorText_; }
    void SetErrorText(std::string text) { errorText_ = std::move(text); }

    bool IsSuccess() const;
    CenterErrorCode GetErrorCode() const;
    std::string GetErrorText() const;
    std::string GetErrorLink() const;
    void GetServerNames(std::vector<std::string>& names, bool includeLimited) const;
    size_t GetNoteCount() const;
    std::unique_ptr<CenterNote> GetNote(size_t index) const;
    std::unique_ptr<CenterNote> MakeExpiryNote(std::string_view centerHost) const;
    bool GetLastLogin(CenterDate& date) const;
    std::string GetLastLoginText() const;
    CenterDate GetExpiry() const;
    std::string GetExpiryText() const;
    bool IsExpiringSoon() const;
    bool IsStaticAddress() const;
    uint32_t GetStaticAddress() const;  // network byte order; 0 when not static
    std::string GetNoticeMessage() const;

    // Whole days from `now` to the expiry (0 without a valid expiry date).
    int64_t DaysLeft(std::time_t now) const;
    // 0 ≤ days left ≤ 7 and the expiry still ahead (an expiry that has passed is not "soon").
    bool IsExpiringSoonAt(std::time_t now) const;

private:
    xercesc::DOMElement* firstElement(const char16_t* name) const;
    std::string attribute(const xercesc::DOMElement* element, const char16_t* name) const;
    std::optional<CenterDate> expiryDate() const;

    // The parser with its handler, resolver and limits, made once and used for every reply.
    struct Parsing;
    std::unique_ptr<Parsing> parsing_;
    std::string grammarFolder_;
    xercesc::DOMDocument* document_ = nullptr;
    mutable std::string errorText_;
};

// Tabs, carriage returns and line feeds become spaces; leading and trailing spaces go and
// runs of spaces shrink to one.
std::string CollapseWhiteSpace(std::string_view text);

}  // namespace corvane
