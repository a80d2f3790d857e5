// Start and end of the XML library, and text conversion between UTF-8 and the library's
// UTF-16 strings. The conversions need the library to be initialised.
#pragma once

#include <xercesc/util/XercesDefs.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace corvane {

// Initialises the XML library with `locale`; nothing on success, the library's message when
// it failed. Calls nest: each success needs one TerminateXmlPlatform.
std::optional<std::string> InitializeXmlPlatform(const char* locale);
void TerminateXmlPlatform();

// A library string converted to UTF-8; empty for null.
std::string ToUtf8(const XMLCh* text);

// A UTF-8 text as a library string, owned for the life of this object.
class XmlString {
public:
    explicit XmlString(std::string_view utf8);
    const XMLCh* get() const { return text_.c_str(); }
    operator const XMLCh*() const { return get(); }

private:
    std::u16string text_;
};

// The message of the exception being handled when it is one of the XML library's exception
// types; nothing for any other type. Call only inside a catch block.
std::optional<std::string> CurrentExceptionMessage();

}  // namespace corvane
