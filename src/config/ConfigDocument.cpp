// Loading and saving of the configuration file, and the element helpers of the accessors.
#include "config/ConfigDocument.h"

#include <xercesc/dom/DOM.hpp>
#include <xercesc/framework/LocalFileInputSource.hpp>
#include <xercesc/framework/MemBufFormatTarget.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/XMLExceptMsgs.hpp>
#include <xercesc/util/XMLUniDefs.hpp>
#include <xercesc/util/XMLUni.hpp>

#include <cerrno>
#include <new>
#include <cstdio>
#include <exception>
#include <fstream>
#include <iterator>

#include "base/BuildSettings.h"
#include "base/MessageFormat.h"
#include "base/Prompt.h"
#include "base/Strings.h"
#include "config/AutoStart.h"
#include "config/ConfigBackup.h"
#include "config/ConfigParseHandler.h"
#include "config/FileUtil.h"
#include "config/Paths.h"
#include "config/XmlPlatform.h"

XERCES_CPP_NAMESPACE_USE

namespace corvane {

namespace {

constexpr const char* kConfigFileName = "varnexcw.cfg";

constexpr unsigned kMsgReadError = 11101;
constexpr unsigned kMsgNoConfigFolder = 11102;
constexpr unsigned kMsgFileNotFound = 11103;
constexpr unsigned kMsgNodeNotFound = 11104;
constexpr unsigned kMsgReset = 11107;
constexpr unsigned kMsgAppTitle = 2001;

// Releases a library object that is owned through release().
template <typename T>
struct Releaser {
    void operator()(T* object) const {
        if (object) object->release();
    }
};
template <typename T>
using Released = std::unique_ptr<T, Releaser<T>>;

}  // namespace

// document_ stays null until a Load succeeds, so accessors called earlier fall back to their
// default values and set LastError.
ConfigDocument::ConfigDocument(Prompt& prompt) : prompt_(prompt) {}

ConfigDocument::~ConfigDocument() {
    if (document_) document_->release();
}

// KeepConfigBackup compares a damaged file with this same text, so a file that already holds the
// defaults is not backed up.
std::string ConfigDocument::DefaultDocumentText() {
    std::string text =
        "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n"
        "<!DOCTYPE corvaneconfig SYSTEM \"corvaneconfig.dtd\">\n"
        "<corvaneconfig>\n"
        "  <credencials save=\"true\"/>\n"
        "  <connection policy=\"auto\">\n"
        "    <lasthosts save=\"false\"/>\n"
        "    <retry enabled=\"false\" retry-limit=\"3\" alternative=\"false\" />\n"
        "  </connection>\n"
        "  <autorun enabled=\"true\" silent=\"false\" />\n"
        "  <route use=\"false\"/>\n"
        "  <center host=\"";
    text += build::kDefaultCenterHost;
    text +=
        "\" auth-proc=\"/client_auth.php\" clear-proc=\"/client_clearsession.php\" "
        "report-proc=\"/client_report.php\" /></corvaneconfig>\n";
    return text;
}

bool ConfigDocument::Load() {
    try {
        return LoadDocument();
    } catch (...) {
        // Every exception that escapes LoadDocument ends here, the rethrown bad_alloc included, so
        // Load itself never throws.
        lastError_ = CurrentExceptionMessage().value_or("Unknown Error");
        return false;
    }
}

bool ConfigDocument::WriteDefaultDocument(const std::string& path) {
    return ReplaceFileContent(path, DefaultDocumentText());
}

bool ConfigDocument::LoadDocument() {
    // One handler serves both attempts, so after a reset the message still describes the first
    // file that failed.
    XercesDOMParser parser;
    parser.setValidationScheme(XercesDOMParser::Val_Always);
    parser.setDoNamespaces(true);
    parser.setDoSchema(true);
    parser.setValidationSchemaFullChecking(true);
    parser.setIncludeIgnorableWhitespace(false);
    parser.setCreateCommentNodes(false);
    parser.setLoadExternalDTD(true);
    parser.setExitOnFirstFatalError(true);
    ConfigParseHandler handler;
    parser.setErrorHandler(&handler);

    bool reset = false;
    // There are at most two passes. The first parses the file as found; after a failure, the
    // second backs it up, writes the defaults and parses those. If the defaults fail too, the
    // error still quotes the original fault.
    for (int attempt = 0; attempt < 2; ++attempt) {
        // No value means no configuration folder; an empty path is handled below as a missing
        // file.
        std::optional<std::string> path = ConfigFilePath(kConfigFileName, true);
        if (!path) {
            lastError_ = loadString(kMsgNoConfigFolder);
            return false;
        }
        // A missing file is created with the defaults and no backup; only a reset needs the old
        // content.
        if (path->empty() || reset) {
            std::optional<std::string> target = ConfigFilePath(kConfigFileName, false);
            if (!target) {
                lastError_ = loadString(kMsgNoConfigFolder);
                return false;
            }
            // Keep the damaged file with its saved credentials and routes instead of losing
            // them to the reset; a file that cannot be kept is not reset either.
            if (reset) {
                std::ifstream damaged(*target, std::ios::binary);
                std::string content((std::istreambuf_iterator<char>(damaged)), std::istreambuf_iterator<char>());
                // Content that cannot be read, or a backup that fails, stops the load with the
                // parse message and leaves the damaged file untouched.
                if (!damaged.is_open() || damaged.bad() ||
                    !KeepConfigBackup(*target, content, DefaultDocumentText())) {
                    lastError_ = formatString(kMsgReadError, {handler.message()});
                    return false;
                }
            }
            if (!WriteDefaultDocument(*target)) {
                // A damaged file that cannot be replaced (made read-only) is reported with
                // what is wrong in it, not as a missing file.
                lastError_ = reset ? formatString(kMsgReadError, {handler.message()}) : loadString(kMsgFileNotFound);
                return false;
            }
            path = target;
        }

        LocalFileInputSource source(XmlString(*path).get());
        bool thrown = false;
        try {
            parser.parse(source);
        } catch (const std::bad_alloc&) {
            throw;
        } catch (...) {
            // A file the library throws on is as damaged as one it reports errors for.
            handler.takeThrown(CurrentExceptionMessage().value_or("Unknown Error"));
            thrown = true;
        }
        // Reported errors do not throw, so success needs both no exception and an error count of
        // zero.
        if (!thrown && parser.getErrorCount() == 0) break;

        reset = true;
        if (attempt == 1) {
            lastError_ = formatString(kMsgReadError, {handler.message()});
            return false;
        }
    }

    // The notice comes only after the reset file has parsed, so a failed reset shows nothing and
    // leaves only LastError.
    if (reset)
        prompt_.ask(loadString(kMsgReset), loadString(kMsgAppTitle), PromptButtons::Ok, PromptIcon::Warning);

    // adoptDocument hands ownership of the tree to this object; the previous document is released
    // first so that Load may run again.
    if (document_) document_->release();
    document_ = parser.adoptDocument();
    // normalize merges adjacent text nodes in the new tree.
    document_->normalize();

    // The auto-start entry is brought in line with the loaded setting on every successful load.
    SyncAutoStartEntry(GetAutorunEnabled());
    return true;
}

bool ConfigDocument::Save() {
    // Every failure is thrown inside RunGuarded, so Save returns false with the reason in
    // LastError and never throws.
    return RunGuarded([&] {
        std::optional<std::string> path = ConfigFilePath(kConfigFileName, true);
        if (!path) throw std::runtime_error(loadString(kMsgNoConfigFolder));
        if (!document_) {
            SetMessageError(kMsgNodeNotFound, "corvaneconfig");
            throw std::runtime_error(lastError_);
        }
        // The file is only ever rewritten where it exists: one deleted while the program runs
        // comes back with the defaults at the next start, not with this run's settings.
        if (path->empty()) {
            // The error names the full place the file would have, or just the bare file name when
            // even the folder is unknown.
            std::string missing = ConfigFilePath(kConfigFileName, false).value_or(kConfigFileName);
            ThrowXML1(XMLPlatformUtilsException, XMLExcepts::File_CouldNotOpenFile, XmlString(missing).get());
        }

        // The "LS" feature requests an implementation that can create serializers.
        DOMImplementation* implementation = DOMImplementationRegistry::getDOMImplementation(XmlString("LS"));
        Released<DOMLSSerializer> serializer(implementation->createLSSerializer());
        DOMConfiguration* config = serializer->getDomConfig();
        config->setParameter(XMLUni::fgDOMWRTFormatPrettyPrint, true);
        // Attributes whose values only repeat a default declared in the DTD are left out of the
        // written text.
        config->setParameter(XMLUni::fgDOMWRTDiscardDefaultContent, true);
        serializer->setNewLine(XmlString("\r\n"));

        // The whole text is built in memory first, so the file is replaced only once serialisation
        // has succeeded.
        MemBufFormatTarget buffer;
        Released<DOMLSOutput> output(implementation->createLSOutput());
        output->setEncoding(XmlString("utf-8"));
        output->setByteStream(&buffer);
        if (!serializer->write(document_, output.get()))
            throw std::runtime_error("The document could not be serialised.");

        std::string_view content(reinterpret_cast<const char*>(buffer.getRawBuffer()), buffer.getLen());
        // The errno left by the failed replacement picks the library message: access denied
        // becomes could-not-open, and anything else becomes could-not-write.
        if (!ReplaceFileContent(*path, content)) {
            // A read-only file is one that cannot be opened for writing.
            if (errno == EACCES)
                ThrowXML1(XMLPlatformUtilsException, XMLExcepts::File_CouldNotOpenFile, XmlString(*path).get());
            ThrowXML1(XMLPlatformUtilsException, XMLExcepts::File_CouldNotWriteToFile, XmlString(*path).get());
        }
    });
}

// For a std::exception, the text from CurrentExceptionMessage is preferred, with what() as the
// fallback; any other type takes that text or "Unknown Error".
bool ConfigDocument::RunGuarded(const std::function<void()>& body) {
    try {
        body();
        return true;
    } catch (const std::exception& e) {
        if (auto message = CurrentExceptionMessage()) lastError_ = *message;
        else lastError_ = e.what();
    } catch (...) {
        lastError_ = CurrentExceptionMessage().value_or("Unknown Error");
    }
    return false;
}

DOMNodeList* ConfigDocument::Elements(const char* tagName) const {
    if (!document_ || !document_->getDocumentElement()) return nullptr;
    return document_->getDocumentElement()->getElementsByTagName(XmlString(tagName));
}

std::vector<DOMElement*> ConfigDocument::ElementSnapshot(const char* tagName) const {
    std::vector<DOMElement*> elements;
    DOMNodeList* list = Elements(tagName);
    if (!list) return elements;
    for (XMLSize_t i = 0; i < list->getLength(); ++i) elements.push_back(static_cast<DOMElement*>(list->item(i)));
    return elements;
}

DOMElement* ConfigDocument::FirstElement(const char* tagName) const {
    DOMNodeList* list = Elements(tagName);
    if (!list || list->getLength() == 0) return nullptr;
    return static_cast<DOMElement*>(list->item(0));
}

DOMElement* ConfigDocument::RequireElement(const char* tagName, unsigned messageId, const char* where) {
    DOMElement* element = FirstElement(tagName);
    if (!element) SetMessageError(messageId, where);
    return element;
}

// getAttribute gives an empty string for an absent attribute, so absent and empty read the same to
// every caller.
std::string ConfigDocument::Attribute(const DOMElement* element, const char* name) {
    return ToUtf8(element->getAttribute(XmlString(name)));
}

void ConfigDocument::SetAttribute(DOMElement* element, const char* name, const std::string& value) {
    element->setAttribute(XmlString(name), XmlString(value));
}

DOMElement* ConfigDocument::AppendElementOnNewLine(DOMElement* parent, const char* tagName) {
    // The text node goes in before the element, so each added element follows a line feed in the
    // saved file.
    parent->appendChild(document_->createTextNode(XmlString("\n")));
    DOMElement* element = document_->createElement(XmlString(tagName));
    parent->appendChild(element);
    return element;
}

void ConfigDocument::SetMessageError(unsigned messageId, const char* where) {
    lastError_ = formatString(messageId, {where});
}

}  // namespace corvane
