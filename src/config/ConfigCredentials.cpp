// Saved credentials: "credencial" elements inside "credencials", with the password encrypted
// for its user name and the expiry kept as a local date.
#include <xercesc/dom/DOM.hpp>

#include <vector>

#include "config/ConfigDocument.h"
#include "config/CredentialExpiry.h"
#include "config/PasswordCipher.h"
#include "config/XmlPlatform.h"

XERCES_CPP_NAMESPACE_USE

namespace corvane {

namespace {

constexpr unsigned kMsgNodeNotFound = 11104;
constexpr unsigned kMsgAccessError = 11105;
constexpr const char* kCredentialsPath = "/corvaneconfig/credencials";

}  // namespace

// Only the exact text "true" in the save attribute of the first "credencials" element reads as
// true; a missing element sets LastError and, like a library exception, gives false.
bool ConfigDocument::GetCredentialSave() {
    return Guarded(false, [&] {
        DOMElement* credentials = RequireElement("credencials", kMsgNodeNotFound, "credencials");
        return credentials && Attribute(credentials, "save") == "true";
    });
}

void ConfigDocument::SetCredentialSave(bool save) {
    // Nothing is written when the value already matches; since a missing element reads as false,
    // SetCredentialSave(false) then returns here with only the getter's LastError set.
    if (save == GetCredentialSave()) return;
    RunGuarded([&] {
        if (DOMElement* credentials = RequireElement("credencials", kMsgNodeNotFound, "credencials"))
            SetAttribute(credentials, "save", save ? "true" : "false");
    });
}

void ConfigDocument::ListSavedUsers(std::vector<std::string>& users, int& lastUsedIndex) {
    // Both outputs are reset first, so with no document or no credentials the caller gets an empty
    // list and index 0.
    users.clear();
    lastUsedIndex = 0;
    RunGuarded([&] {  // after an exception the list keeps what was gathered
        for (DOMElement* element : ElementSnapshot("credencial")) {
            std::string name = Attribute(element, "username");
            // Nameless elements are skipped and take no position, so the index counts only listed
            // users.
            if (name.empty()) continue;
            users.push_back(std::move(name));
            // Any last value other than exactly "false", absent included, marks the user, and
            // later marks win: users a (last absent), b ("false") and c ("true") give index 2.
            if (Attribute(element, "last") != "false") lastUsedIndex = static_cast<int>(users.size()) - 1;
        }
    });
}

std::unique_ptr<Credential> ConfigDocument::FindCredential(const std::string& userName) {
    std::unique_ptr<Credential> found;
    if (userName.empty()) return found;  // an element without a name is never a credential
    RunGuarded([&] {
        for (DOMElement* element : ElementSnapshot("credencial")) {
            // Matching is exact and case-sensitive, and the first element with the name is the one
            // read.
            if (Attribute(element, "username") != userName) continue;
            std::optional<int64_t> expires = ParseCredentialExpiry(Attribute(element, "expires"));
            // An expiry that does not parse returns from the body with no result, so a later
            // element with the same name is not tried.
            if (!expires) return;
            auto credential = std::make_unique<Credential>();
            credential->userName = userName;
            // A password that does not decrypt leaves credential->password empty, and the
            // credential is still returned.
            DecryptPassword(Attribute(element, "password"), userName, credential->password);
            credential->expires = *expires;
            credential->last = Attribute(element, "last") != "false";
            found = std::move(credential);
            return;
        }
    });
    return found;
}

void ConfigDocument::SaveCredential(const Credential& credential) {
    RunGuarded([&] {
        // One snapshot serves both passes below, so an element appended later is not among those
        // cleared.
        const std::vector<DOMElement*> elements = ElementSnapshot("credencial");
        // Every other mark goes, including a missing or odd `last` that the list would
        // otherwise still take for last-used.
        for (DOMElement* element : elements)
            if (Attribute(element, "last") != "false") SetAttribute(element, "last", "false");

        const std::string password = EncryptPassword(credential.password, credential.userName);
        const std::string expires = FormatExpiryDate(credential.expires);
        DOMElement* target = nullptr;
        for (DOMElement* element : elements)
            if (Attribute(element, "username") == credential.userName) {
                target = element;
                break;
            }
        if (!target) {
            DOMElement* credentials = FirstElement("credencials");
            if (!credentials) {
                // By this point the other last marks are already cleared; the credential itself is
                // not stored, and LastError names the missing container.
                SetMessageError(kMsgAccessError, kCredentialsPath);
                return;
            }
            target = AppendElementOnNewLine(credentials, "credencial");
        }
        SetAttribute(target, "username", credential.userName);
        SetAttribute(target, "password", password);
        SetAttribute(target, "expires", expires);
        // After the clearing pass, this leaves exactly one credencial element marked last-used.
        SetAttribute(target, "last", "true");
    });
}

void ConfigDocument::DeleteCredential(const std::string& userName) {
    RunGuarded([&] {
        // Every element whose name matches is removed, not only the first; the snapshot keeps the
        // walk valid while the live list shrinks.
        for (DOMElement* element : ElementSnapshot("credencial"))
            if (Attribute(element, "username") == userName)
                element->getParentNode()->removeChild(element)->release();
    });
}

void ConfigDocument::DeleteAllCredentials() {
    // Removes all children of the first container, text nodes included, but keeps the container
    // and its save attribute.
    RunGuarded([&] {
        DOMElement* credentials = FirstElement("credencials");
        if (!credentials) {
            SetMessageError(kMsgAccessError, kCredentialsPath);
            return;
        }
        while (DOMNode* child = credentials->getLastChild()) credentials->removeChild(child)->release();
    });
}

std::string ConfigDocument::EncryptPassword(const std::string& password, const std::string& userName) {
    return password_cipher::EncryptPassword(password, userName);
}

bool ConfigDocument::DecryptPassword(const std::string& text, const std::string& userName,
                                     std::string& password) {
    std::optional<std::string> plain = password_cipher::DecryptPassword(text, userName);
    password = plain.value_or(std::string());
    return plain.has_value();
}

}  // namespace corvane
