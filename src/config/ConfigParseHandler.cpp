/*
 * Formats the first problem the parser reports, whether a warning, an error or a fatal error, as
 * its kind with the line, the column and the library's message, and keeps that text unchanged
 * through every later report.
 */
#include "config/ConfigParseHandler.h"

#include <xercesc/sax/SAXParseException.hpp>

#include "base/MessageFormat.h"
#include "config/XmlPlatform.h"

namespace corvane {

void ConfigParseHandler::warning(const XERCES_CPP_NAMESPACE::SAXParseException& e) { take("Warning", e); }
void ConfigParseHandler::error(const XERCES_CPP_NAMESPACE::SAXParseException& e) { take("Error", e); }
void ConfigParseHandler::fatalError(const XERCES_CPP_NAMESPACE::SAXParseException& e) { take("Fatal Error", e); }

void ConfigParseHandler::take(const char* kind, const XERCES_CPP_NAMESPACE::SAXParseException& e) {
    if (taken_) return;
    // Line and column are narrowed to int to fit the %d fields.
    message_ = stringPrintf("%s at (line %d, char %d):%s", kind, static_cast<int>(e.getLineNumber()),
                            static_cast<int>(e.getColumnNumber()), ToUtf8(e.getMessage()).c_str());
    taken_ = true;
}

}  // namespace corvane
