/*
 * Turns the parser's warnings and errors into one message text, keeping only the first report of
 * any kind.
 */
#include "center/ResultParseHandler.h"

#include <xercesc/sax/SAXParseException.hpp>

#include "base/MessageFormat.h"
#include "center/XercesText.h"

namespace corvane {

void ResultParseHandler::record(const char* kind, const xercesc::SAXParseException& e) {
    if (recorded_) return;
    message_ = stringPrintf("%s at (line %d, char %d):%s", kind, static_cast<int>(e.getLineNumber()),
                            static_cast<int>(e.getColumnNumber()), FromXml(e.getMessage()).c_str());
    recorded_ = true;
}

void ResultParseHandler::warning(const xercesc::SAXParseException& e) { record("Warning", e); }
void ResultParseHandler::error(const xercesc::SAXParseException& e) { record("Error", e); }
void ResultParseHandler::fatalError(const xercesc::SAXParseException& e) { record("Fatal Error", e); }

}  // namespace corvane
