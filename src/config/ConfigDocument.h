// The configuration file "varnexcw.cfg": loading (with reset to the default document when it
// is damaged), saving, and every typed setting and saved-credential accessor.
//
// Accessors work on the in-memory DOM document only; nothing reaches the file before Save.
// They never throw and never show anything: on a missing element or an XML library exception
// they leave a text in LastError() and return their fixed fallback value.
// User-interface thread only; the XML library must be initialised (XmlPlatform.h) while a
// document exists.
#pragma once

#include <xercesc/util/XercesDefs.hpp>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "config/Credential.h"
#include "routing/RouteItem.h"

XERCES_CPP_NAMESPACE_BEGIN
class DOMDocument;
class DOMElement;
class DOMNodeList;
XERCES_CPP_NAMESPACE_END

namespace corvane {

class Prompt;

class ConfigDocument {
public:
    // `prompt` shows the one message Load may show (the reset notice, 11107).
    explicit ConfigDocument(Prompt& prompt);
    ~ConfigDocument();
    ConfigDocument(const ConfigDocument&) = delete;
    ConfigDocument& operator=(const ConfigDocument&) = delete;

    // Reads the configuration file, creating it with the default document when missing and
    // resetting it (after keeping the damaged one as "varnexcw.cfg.bak", or ".bak.1", ".bak.2",
    // … when that name is taken; see KeepConfigBackup) when it does not parse or validate. A
    // damaged file that cannot be kept is not reset. False: the reason is in LastError().
    bool Load();
    // Writes the document back (through a symbolic link to its target). Fails, writing
    // nothing, when the file has gone since Load or cannot be written (read-only).
    bool Save();
    // The most recent error; never cleared on success.
    const std::string& LastError() const { return lastError_; }

    // The exact text written for a new or reset file.
    static std::string DefaultDocumentText();

    // Connection settings.
    int GetConnectionPolicy();  // 0 auto, 1 use last host, 3 select
    int GetLastHostCount();
    bool GetRetryEnabled();
    void SetRetryEnabled(bool enabled);
    int GetRetryLimit();
    void SetRetryLimit(int limit);
    bool GetRetryAlternative();
    void SetRetryAlternative(bool alternative);

    // Auto-start.
    bool GetAutorunEnabled();
    void SetAutorunEnabled(bool enabled);  // also writes or deletes the auto-start entry
    bool GetAutorunSilent();
    void SetAutorunSilent(bool silent);

    // Routes through the tunnel.
    bool GetRouteUse();
    void SetRouteUse(bool use);
    int GetRouteItemCount();
    std::unique_ptr<RouteItem> GetRouteItem(int index);
    std::unique_ptr<RouteItem> FindRouteItem(const std::string& hostName);
    void AddRouteItem(const RouteItem& item);
    void DeleteRouteItem(const std::string& hostName);
    void UpdateRouteItem(const RouteItem& item);

    // Authentication center.
    std::string GetCenterHost();
    void SetCenterHost(const std::string& host);
    std::string GetAuthProc();
    std::string GetClearProc();
    std::string GetReportProc();

    // Saved credentials (implemented in ConfigCredentials.cpp).
    bool GetCredentialSave();
    void SetCredentialSave(bool save);
    // Fills `users` with the saved user names in document order; `lastUsedIndex` is the
    // position of the last one marked last-used, 0 when none is.
    void ListSavedUsers(std::vector<std::string>& users, int& lastUsedIndex);
    std::unique_ptr<Credential> FindCredential(const std::string& userName);
    void SaveCredential(const Credential& credential);
    void DeleteCredential(const std::string& userName);
    void DeleteAllCredentials();
    // Base64 text of the encrypted password; empty when encryption failed.
    std::string EncryptPassword(const std::string& password, const std::string& userName);
    // True and the password, or false and an empty `password`.
    bool DecryptPassword(const std::string& text, const std::string& userName, std::string& password);

protected:
    // Helpers for every accessor (settings and credentials alike).

    // All elements named `tagName` anywhere below the root, in document order; null when
    // there is no document.
    XERCES_CPP_NAMESPACE::DOMNodeList* Elements(const char* tagName) const;
    // The same elements copied out of the live list, so removing some does not disturb a walk.
    std::vector<XERCES_CPP_NAMESPACE::DOMElement*> ElementSnapshot(const char* tagName) const;
    // The first element named `tagName` below the root, or null.
    XERCES_CPP_NAMESPACE::DOMElement* FirstElement(const char* tagName) const;
    // The first element named `tagName`; when there is none, LastError becomes message
    // `messageId` (11104 or 11105) with `where` for its %1, and the result is null.
    XERCES_CPP_NAMESPACE::DOMElement* RequireElement(const char* tagName, unsigned messageId,
                                                      const char* where);
    // An attribute's text in UTF-8; empty when absent.
    static std::string Attribute(const XERCES_CPP_NAMESPACE::DOMElement* element, const char* name);
    static void SetAttribute(XERCES_CPP_NAMESPACE::DOMElement* element, const char* name,
                             const std::string& value);
    // Appends a text node holding one line feed, then a new element named `tagName`, to
    // `parent`; returns the new element.
    XERCES_CPP_NAMESPACE::DOMElement* AppendElementOnNewLine(XERCES_CPP_NAMESPACE::DOMElement* parent,
                                                             const char* tagName);
    void SetLastError(std::string text) { lastError_ = std::move(text); }
    // LastError = message `messageId` with `where` for its %1.
    void SetMessageError(unsigned messageId, const char* where);

    // Runs `body`; an exception of the XML library (or any other) becomes LastError and the
    // result is `fallback`.
    template <typename T, typename Body>
    T Guarded(T fallback, Body&& body) {
        T result = fallback;
        if (!RunGuarded([&] { result = body(); })) return fallback;
        return result;
    }
    // Runs `body`; false after an exception, whose message is then LastError.
    bool RunGuarded(const std::function<void()>& body);

    XERCES_CPP_NAMESPACE::DOMDocument* Document() const { return document_; }

private:
    bool LoadDocument();
    bool WriteDefaultDocument(const std::string& path);
    std::unique_ptr<RouteItem> MakeRouteItem(const XERCES_CPP_NAMESPACE::DOMElement* element);
    std::string CenterValue(const char* attribute, std::string_view fallback);

    Prompt& prompt_;
    XERCES_CPP_NAMESPACE::DOMDocument* document_ = nullptr;  // owned; released in the destructor
    std::string lastError_;
};

}  // namespace corvane
