/*
 * Converts between the XML library's UTF-16 text and UTF-8 std::string with its transcoders. Null
 * or empty input returns an empty string without creating a transcoder.
 */
#include "center/XercesText.h"

#include <xercesc/util/TransService.hpp>
#include <xercesc/util/XMLString.hpp>

namespace corvane {

using namespace xercesc;

std::string FromXml(const XMLCh* text) {
    if (!text || !*text) return {};
    TranscodeToStr utf8(text, "UTF-8");
    // The length comes from the transcoder, so embedded zero characters are kept.
    return std::string(reinterpret_cast<const char*>(utf8.str()), utf8.length());
}

std::u16string ToXml(std::string_view text) {
    if (text.empty()) return {};
    TranscodeFromStr utf16(reinterpret_cast<const XMLByte*>(text.data()), text.size(), "UTF-8");
    return std::u16string(utf16.str(), utf16.length());
}

}  // namespace corvane
