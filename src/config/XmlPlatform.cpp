/*
 * Wraps the Xerces-C platform set-up and converts text between UTF-8 and the library's XMLCh
 * strings through its transcoders. InitializeXmlPlatform must succeed before ToUtf8, XmlString or
 * CurrentExceptionMessage are used, since they rely on the transcoding service.
 */
#include "config/XmlPlatform.h"

#include <xercesc/dom/DOMException.hpp>
#include <xercesc/dom/DOMLSException.hpp>
#include <xercesc/framework/MemoryManager.hpp>
#include <xercesc/sax/SAXException.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/TransService.hpp>
#include <xercesc/util/XMLException.hpp>
#include <xercesc/util/XMLString.hpp>

#include <type_traits>

XERCES_CPP_NAMESPACE_USE

static_assert(std::is_same_v<XMLCh, char16_t>, "XMLCh is expected to be UTF-16 char16_t");

namespace corvane {

std::optional<std::string> InitializeXmlPlatform(const char* locale) {
    try {
        XMLPlatformUtils::Initialize(locale);
        return std::nullopt;
    } catch (const XMLException& e) {
        // The transcoders may not be up, so the message is narrowed by hand.
        std::string message;
        // Units outside ASCII become '?', e.g. a message holding "é" shows it as "?".
        for (const XMLCh* c = e.getMessage(); c && *c; ++c) message += *c < 0x80 ? char(*c) : '?';
        return message;
    } catch (...) {
        return std::string("Unknown Error");
    }
}

void TerminateXmlPlatform() { XMLPlatformUtils::Terminate(); }

std::string ToUtf8(const XMLCh* text) {
    if (!text || !*text) return std::string();
    // The library does the conversion; its length is in bytes, without the terminator.
    TranscodeToStr utf8(text, "UTF-8");
    return std::string(reinterpret_cast<const char*>(utf8.str()), utf8.length());
}

XmlString::XmlString(std::string_view utf8) {
    // An empty text stays an empty string instead of going through the transcoder.
    if (utf8.empty()) return;
    TranscodeFromStr wide(reinterpret_cast<const XMLByte*>(utf8.data()), utf8.size(), "UTF-8");
    text_.assign(wide.str(), wide.length());
}

std::optional<std::string> CurrentExceptionMessage() {
    try {
        // Rethrowing the exception being handled lets each library type reach its own handler;
        // outside a catch block this calls std::terminate.
        throw;
    } catch (const XMLException& e) {
        return ToUtf8(e.getMessage());
    } catch (const DOMLSException& e) {
        return ToUtf8(e.getMessage());
    } catch (const DOMException& e) {
        return ToUtf8(e.getMessage());
    } catch (const SAXException& e) {
        return ToUtf8(e.getMessage());
    } catch (const OutOfMemoryException&) {
        return std::string("Out of memory");
    } catch (...) {
        return std::nullopt;
    }
}

}  // namespace corvane
