/*
 * Parses the center's XML reply with a validating, namespace- and schema-aware parser and answers
 * the pages' questions from the accepted document. ParseReply builds the Parsing bundle on first
 * use and resets it before every document. It keeps the adopted document until the next accepted
 * reply replaces it or the object ends. The accessors search that document by tag name and return
 * a default when it or the element is absent. They catch the XML library's exceptions and put the
 * message into the error text. Each object initialises the XML library in its constructor and
 * terminates it in its destructor, after its own parser and document are gone.
 */
#include "center/CenterReply.h"

#include <arpa/inet.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

#include <xercesc/dom/DOM.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/internal/XMLScanner.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/SecurityManager.hpp>
#include <xercesc/util/XMLException.hpp>

#include "base/MessageFormat.h"
#include "base/Strings.h"
#include "center/GrammarResolver.h"
#include "center/ResultParseHandler.h"
#include "center/XercesText.h"

namespace corvane {

using namespace xercesc;

namespace {

// No real reply defines entities; this bounds what an entity bomb can expand to.
constexpr XMLSize_t kEntityExpansionLimit = 10000;

// No real reply nests more than a few levels. The parser looks up namespace prefixes by
// walking the whole element stack for every tag, and the normalisation after the parse
// recurses once per level: a reply nested a few hundred thousand levels deep (a few MiB)
// would keep the worker busy for minutes and then overflow its stack. Deeper replies are
// refused with a fatal error at the first element past the limit.
constexpr unsigned kMaxElementDepth = 1000;

// Thrown by the depth check only to leave parse(); ParseReply catches it by type.
struct ElementsTooDeep {};

// Counts open elements through the DOM builder's callbacks and refuses the document once the count
// passes kMaxElementDepth.
class DepthLimitedParser : public XercesDOMParser {
public:
    void startElement(const XMLElementDecl& decl, const unsigned int urlId, const XMLCh* const prefix,
                      const RefVectorOf<XMLAttr>& attributes, const XMLSize_t count, const bool isEmpty,
                      const bool isRoot) override {
        // With the limit at 1000, the 1000th nested element still parses and the 1001st starts the
        // failure.
        if (++depth_ > kMaxElementDepth) {
            std::u16string text = ToXml("The elements are nested more than " + std::to_string(kMaxElementDepth) +
                                        " levels deep");
            // Reporting through the error handler first lets ParseReply take the message from
            // handler.message().
            if (ErrorHandler* handler = getErrorHandler())
                handler->fatalError(SAXParseException(text.c_str(), *getScanner()->getLocator()));
            throw ElementsTooDeep{};  // unwinds out of parse(); the parser's janitors reset it
        }
        XercesDOMParser::startElement(decl, urlId, prefix, attributes, count, isEmpty, isRoot);
        if (isEmpty) --depth_;  // an empty element gets no endElement
    }
    void endElement(const XMLElementDecl& decl, const unsigned int urlId, const bool isRoot,
                    const XMLCh* const prefix) override {
        // Every endElement matches a non-empty startElement that raised the count.
        --depth_;
        XercesDOMParser::endElement(decl, urlId, isRoot, prefix);
    }
    // A parse cut short by the depth limit leaves its count behind.
    void resetDepth() { depth_ = 0; }

private:
    unsigned depth_ = 0;
};

// The program's folder; the program's own path helpers live in the configuration library,
// which this library does not link.
std::string ModuleFolder() {
    std::error_code error;
    std::filesystem::path exe = std::filesystem::canonical("/proc/self/exe", error);
    // canonical with an error code does not throw; when /proc/self/exe cannot be read, the folder
    // is ".".
    return error ? std::string(".") : exe.parent_path().string();
}

}  // namespace

// Holds the parser and the objects it points to; the parser is declared last, so it is destroyed
// first while the handler, resolver and security manager it uses still exist.
struct CenterReply::Parsing {
    explicit Parsing(const std::string& grammarFolder) : resolver(grammarFolder) {
        security.setEntityExpansionLimit(kEntityExpansionLimit);
        parser.setValidationScheme(XercesDOMParser::Val_Always);
        parser.setDoNamespaces(true);
        parser.setDoSchema(true);
        parser.setValidationSchemaFullChecking(true);
        // External DTDs load, but with default entity resolution disabled, every external grammar
        // goes through the resolver, which can refuse it.
        parser.setLoadExternalDTD(true);
        parser.setIncludeIgnorableWhitespace(false);
        parser.setCreateCommentNodes(false);
        // The parse stops at the first fatal error, so handler.message() names that error.
        parser.setExitOnFirstFatalError(true);
        parser.setCreateEntityReferenceNodes(false);
        parser.setDisableDefaultEntityResolution(true);
        parser.setXMLEntityResolver(&resolver);
        parser.setSecurityManager(&security);
        parser.setErrorHandler(&handler);
    }

    // Ready for the next document: nothing of the previous one is left, and documents the
    // parser still holds (those of rejected replies) are released.
    void reset() {
        handler.clear();
        resolver.clear();
        parser.resetDepth();
        // Documents that were not adopted stay in the parser's pool until they are released here.
        parser.resetDocumentPool();
    }

    ResultParseHandler handler;
    GrammarResolver resolver;
    SecurityManager security;
    DepthLimitedParser parser;
};

// Turns every run of spaces, tabs and line breaks into one space and drops such runs at both ends:
// "  a \n b  " gives "a b". A leading run is dropped because pendingSpace needs text already out,
// and a trailing run is never flushed.
std::string CollapseWhiteSpace(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    bool pendingSpace = false;
    for (char c : text) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            pendingSpace = !out.empty();
            continue;
        }
        if (pendingSpace) out += ' ';
        pendingSpace = false;
        out += c;
    }
    return out;
}

CenterReply::CenterReply(std::string grammarFolder)
    : grammarFolder_(grammarFolder.empty() ? ModuleFolder() : std::move(grammarFolder)) {
    XMLPlatformUtils::Initialize();  // counted: pairs with Terminate in the destructor
}

CenterReply::~CenterReply() {
    // The document and the parser belong to the XML library, so they are released before
    // Terminate.
    if (document_) document_->release();
    document_ = nullptr;
    parsing_.reset();  // before the library ends
    XMLPlatformUtils::Terminate();
}

bool CenterReply::ParseReply(std::string_view body) {
    try {
        // Built once and reused, so the security manager, resolver and handler keep their settings
        // across replies.
        if (!parsing_) parsing_ = std::make_unique<Parsing>(grammarFolder_);
        parsing_->reset();
        ResultParseHandler& handler = parsing_->handler;
        GrammarResolver& resolver = parsing_->resolver;
        DepthLimitedParser& parser = parsing_->parser;

        // Relative references in the reply resolve against the grammar folder.
        std::u16string systemId = ToXml(grammarFolder_ + "/center-reply.xml");
        // The last argument leaves the buffer with the caller; the body stays valid for the whole
        // parse.
        MemBufInputSource source(reinterpret_cast<const XMLByte*>(body.data()), body.size(),
                                 systemId.c_str(), false);
        try {
            parser.parse(source);
        } catch (const ElementsTooDeep&) {
            errorText_ = formatString(11101, {handler.message()});
            return false;
        }

        // A refused grammar is checked before the error count, so the text names the refused
        // identifier.
        if (resolver.refused()) {
            errorText_ = formatString(11101, {formatString(12101, {resolver.refusedId()})});
            return false;
        }
        if (parser.getErrorCount() > 0) {
            errorText_ = formatString(11101, {handler.message()});
            return false;
        }
        // Adopting moves ownership of the document out of the parser, and this object releases it.
        DOMDocument* document = parser.adoptDocument();
        if (!document) {
            errorText_ = "Unexpected Exception.";
            return false;
        }
        // The previous document is released only once a new one is accepted, so every earlier
        // return leaves the last accepted reply in place for the accessors.
        if (document_) document_->release();
        document_ = document;
        // Normalising joins adjacent text nodes, so the first-child reads of notes and messages
        // get whole text.
        document_->normalizeDocument();
    } catch (const XMLException& e) {
        errorText_ = FromXml(e.getMessage());
        return false;
    } catch (const DOMException& e) {
        errorText_ = FromXml(e.getMessage());
        return false;
    } catch (const SAXException& e) {
        errorText_ = FromXml(e.getMessage());
        return false;
    } catch (...) {
        errorText_ = "Unexpected Exception.";
        return false;
    }
    // Runs on the new document, which is already stored: a success reply without a static address
    // is refused but stays readable through the accessors.
    if (IsSuccess() && !IsStaticAddress()) {
        errorText_ = loadString(11501);
        return false;
    }
    return true;
}

// getElementsByTagName searches the root's descendants in document order, so the first match
// anywhere below the root answers and the root itself is never matched.
DOMElement* CenterReply::firstElement(const char16_t* name) const {
    if (!document_ || !document_->getDocumentElement()) return nullptr;
    DOMNodeList* list = document_->getDocumentElement()->getElementsByTagName(name);
    if (!list || list->getLength() == 0) return nullptr;
    return static_cast<DOMElement*>(list->item(0));
}

std::string CenterReply::attribute(const DOMElement* element, const char16_t* name) const {
    if (!element) return {};
    // A missing attribute reads as the empty string.
    return FromXml(element->getAttribute(name));
}

// Every accessor catches the XML library's exceptions: the error text takes its message and
// the accessor answers its default.
#define CENTER_REPLY_GUARD(fallback)                         \
    catch (const DOMException& e) {                          \
        errorText_ = FromXml(e.getMessage());                \
        return fallback;                                     \
    }                                                        \
    catch (const XMLException& e) {                          \
        errorText_ = FromXml(e.getMessage());                \
        return fallback;                                     \
    }                                                        \
    catch (const OutOfMemoryException&) {                    \
        errorText_ = "Unexpected Exception.";                \
        return fallback;                                     \
    }

bool CenterReply::IsSuccess() const {
    try {
        // Success is only the presence of a success element; its content is not read.
        return firstElement(u"success") != nullptr;
    }
    CENTER_REPLY_GUARD(false)
}

CenterErrorCode CenterReply::GetErrorCode() const {
    try {
        DOMElement* error = firstElement(u"error");
        // No error element or no code attribute gives Unknown, as does a name that is not
        // recognised.
        if (!error || !error->hasAttribute(u"code")) return Unknown;
        return CenterErrorCodeFromName(attribute(error, u"code"));
    }
    CENTER_REPLY_GUARD(Unknown)
}

std::string CenterReply::GetErrorText() const {
    try {
        DOMElement* error = firstElement(u"error");
        // The text of all descendants, joined, with its white space collapsed.
        return error ? CollapseWhiteSpace(FromXml(error->getTextContent())) : std::string();
    }
    CENTER_REPLY_GUARD(std::string())
}

std::string CenterReply::GetErrorLink() const {
    try {
        return attribute(firstElement(u"error"), u"href");
    }
    CENTER_REPLY_GUARD(std::string())
}

void CenterReply::GetServerNames(std::vector<std::string>& names, bool includeLimited) const {
    try {
        if (!document_ || !document_->getDocumentElement()) return;
        DOMNodeList* list = document_->getDocumentElement()->getElementsByTagName(u"server");
        for (XMLSize_t i = 0; list && i < list->getLength(); ++i) {
            auto* server = static_cast<DOMElement*>(list->item(i));
            // Without includeLimited, a server is kept only when limited is exactly "false"; a
            // missing attribute or "0" counts as limited. Names are appended, so earlier entries
            // in the vector stay.
            if (!includeLimited && (!server->hasAttribute(u"limited") || attribute(server, u"limited") != "false"))
                continue;
            names.push_back(attribute(server, u"name"));
        }
    }
    CENTER_REPLY_GUARD(void())
}

size_t CenterReply::GetNoteCount() const {
    try {
        if (!document_ || !document_->getDocumentElement()) return 0;
        DOMNodeList* list = document_->getDocumentElement()->getElementsByTagName(u"note");
        return list ? list->getLength() : 0;
    }
    CENTER_REPLY_GUARD(0)
}

std::unique_ptr<CenterNote> CenterReply::GetNote(size_t index) const {
    try {
        if (index >= GetNoteCount()) return nullptr;
        DOMNodeList* list = document_->getDocumentElement()->getElementsByTagName(u"note");
        auto* element = static_cast<DOMElement*>(list->item(index));
        auto note = std::make_unique<CenterNote>();
        // atoi reads a missing or non-numeric no as 0.
        note->number = static_cast<int32_t>(std::atoi(attribute(element, u"no").c_str()));
        note->subject = attribute(element, u"subject");
        note->link = attribute(element, u"href");
        note->date = attribute(element, u"date");
        // Anything but exactly "false", including no attribute, makes the note forced.
        note->forced = attribute(element, u"force") != "false";
        std::string colour = attribute(element, u"color");
        if (!colour.empty() && colour.front() == '#') colour.erase(0, 1);
        // Read as hexadecimal with an optional '#': "#FF1122" gives 0xFF1122, and an empty or
        // invalid value gives 0.
        note->colour = static_cast<uint32_t>(std::strtoul(colour.c_str(), nullptr, 16));
        DOMNode* first = element->getFirstChild();
        // Only the first child's value is used.
        if (first) note->text = CollapseWhiteSpace(FromXml(first->getNodeValue()));
        return note;
    }
    CENTER_REPLY_GUARD(nullptr)
}

// No handler here; each caller wraps the call in its own guard.
std::optional<CenterDate> CenterReply::expiryDate() const {
    DOMElement* info = firstElement(u"info");
    if (!info || !info->hasAttribute(u"expires")) return std::nullopt;
    return ParseExpiryDate(attribute(info, u"expires"));
}

int64_t CenterReply::DaysLeft(std::time_t now) const {
    try {
        std::optional<CenterDate> expiry = expiryDate();
        if (!expiry) return 0;
        std::optional<std::time_t> instant = LocalInstant(*expiry);
        // Counts from now to 23:59:59 of the expiry day: 36 hours before that gives 1 day, and a
        // missing or nonexistent date gives 0.
        return instant ? DaysBetween(now, *instant) : 0;
    }
    CENTER_REPLY_GUARD(0)
}

bool CenterReply::IsExpiringSoonAt(std::time_t now) const {
    try {
        std::optional<CenterDate> expiry = expiryDate();
        if (!expiry) return true;  // no expiry known: 0 days left
        std::optional<std::time_t> instant = LocalInstant(*expiry);
        if (!instant) return true;
        // A passed expiry is not soon; with the expiry ahead, 3 days left answers true and 8
        // answers false.
        if (*instant < now) return false;
        int64_t days = DaysBetween(now, *instant);
        return days >= 0 && days <= 7;
    }
    CENTER_REPLY_GUARD(true)
}

bool CenterReply::IsExpiringSoon() const { return IsExpiringSoonAt(std::time(nullptr)); }

CenterDate CenterReply::GetExpiry() const {
    try {
        if (std::optional<CenterDate> expiry = expiryDate()) return *expiry;
    }
    // With no readable expiry, the date returned is the UTC date now.
    CENTER_REPLY_GUARD(CurrentUtcDate())
    return CurrentUtcDate();
}

std::string CenterReply::GetExpiryText() const { return FormatCenterDate(GetExpiry(), loadString(12102).c_str()); }

bool CenterReply::GetLastLogin(CenterDate& date) const {
    try {
        DOMElement* info = firstElement(u"info");
        if (!info || !info->hasAttribute(u"lastlogin")) return false;
        std::optional<CenterDate> parsed = ParseLastLogin(attribute(info, u"lastlogin"));
        if (!parsed) return false;
        date = *parsed;
        return true;
    }
    CENTER_REPLY_GUARD(false)
}

std::string CenterReply::GetLastLoginText() const {
    CenterDate date;
    // An absent or unparsable lastlogin gets its own message instead of a date.
    if (!GetLastLogin(date)) return loadString(2505);
    return formatString(2504, {FormatCenterDate(date, loadString(12103).c_str())});
}

std::unique_ptr<CenterNote> CenterReply::MakeExpiryNote(std::string_view centerHost) const {
    std::time_t now = std::time(nullptr);
    // The same now serves the day count and the note's date, so both agree.
    int64_t days = DaysLeft(now);
    auto note = std::make_unique<CenterNote>();
    // -1 marks the client's own notice, apart from the center's numbered notes.
    note->number = -1;
    note->text = formatString(2502, {GetExpiryText(), static_cast<long long>(days)});
    note->subject = formatString(2503, {static_cast<long long>(days)});
    note->link = "http://" + std::string(centerHost);
    note->colour = 0xFF1122;
    note->forced = true;
    std::tm local{};
    localtime_r(&now, &local);
    char buffer[32];
    note->date.assign(buffer, std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S", &local));
    return note;
}

bool CenterReply::IsStaticAddress() const {
    try {
        return attribute(firstElement(u"info"), u"ip-type") == "static";
    }
    CENTER_REPLY_GUARD(false)
}

uint32_t CenterReply::GetStaticAddress() const {
    try {
        if (!IsStaticAddress()) return 0;
        // inet_addr gives the address in network byte order; text that is not a dotted address
        // gives INADDR_NONE.
        return static_cast<uint32_t>(inet_addr(attribute(firstElement(u"info"), u"ipaddr").c_str()));
    }
    CENTER_REPLY_GUARD(0)
}

std::string CenterReply::GetNoticeMessage() const {
    try {
        DOMElement* message = firstElement(u"message");
        // An empty message element gives the empty string.
        if (!message || !message->getFirstChild()) return {};
        return FromXml(message->getFirstChild()->getNodeValue());
    }
    CENTER_REPLY_GUARD(std::string())
}

}  // namespace corvane
