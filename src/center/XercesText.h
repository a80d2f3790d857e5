// Conversions between the XML library's UTF-16 strings and UTF-8 std::string.
#pragma once

#include <string>
#include <string_view>

#include <xercesc/util/XercesDefs.hpp>

namespace corvane {

std::string FromXml(const XMLCh* text);
std::u16string ToXml(std::string_view text);

}  // namespace corvane
