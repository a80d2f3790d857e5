// The typed settings: connection, auto-start, route use and the authentication center.
#include <xercesc/dom/DOM.hpp>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "base/BuildSettings.h"
#include "config/AutoStart.h"
#include "config/ConfigDocument.h"
#include "config/XmlPlatform.h"

XERCES_CPP_NAMESPACE_USE

namespace corvane {

namespace {

constexpr unsigned kMsgAccessError = 11105;

constexpr const char* kConnectionPath = "/corvaneconfig/connection";
constexpr const char* kRetryPath = "corvaneconfig/connection/retry";
constexpr const char* kAutorunPath = "corvaneconfig/autorun";
constexpr const char* kRoutePath = "corvaneconfig/route";
constexpr const char* kCenterPath = "corvaneconfig/center";

constexpr const char* kDefaultAuthProc = "/client_auth.php";
constexpr const char* kDefaultClearProc = "/client_clearsession.php";
constexpr const char* kDefaultReportProc = "/client_report.php";

// True only for exactly "true".
bool TrueOnly(const std::string& text) { return text == "true"; }
// False only for exactly "false"; absent counts as true.
bool UnlessFalse(const std::string& text) { return text != "false"; }
const char* BoolText(bool value) { return value ? "true" : "false"; }

// The leading decimal integer (white space and a sign allowed before it); 0 when there is none.
// Values beyond the int range are clamped rather than wrapped.
int LeadingInteger(const std::string& text) {
    errno = 0;
    // strtoll reads digits up to the first other character, so "12abc" gives 12, "abc" gives 0,
    // and "5000000000" is clamped to INT_MAX.
    long long value = std::strtoll(text.c_str(), nullptr, 10);
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

}  // namespace

// An absent or unknown policy text reads as 0. "uselast" gives 1 only while at least one host
// element exists and otherwise also falls back to 0. A missing connection element sets LastError.
int ConfigDocument::GetConnectionPolicy() {
    return Guarded(0, [&] {
        DOMElement* connection = RequireElement("connection", kMsgAccessError, kConnectionPath);
        if (!connection) return 0;
        std::string policy = Attribute(connection, "policy");
        if (policy == "uselast") return GetLastHostCount() > 0 ? 1 : 0;
        if (policy == "select") return 3;
        return 0;
    });
}

int ConfigDocument::GetLastHostCount() {
    return Guarded(0, [&] {
        // Counts host elements anywhere below the root, not only those under lasthosts.
        DOMNodeList* hosts = Elements("host");
        return hosts ? static_cast<int>(hosts->getLength()) : 0;
    });
}

bool ConfigDocument::GetRetryEnabled() {
    return Guarded(false, [&] {
        DOMElement* retry = RequireElement("retry", kMsgAccessError, kRetryPath);
        // An absent enabled attribute reads as true, while a missing retry element reads as false
        // with LastError set.
        return retry && UnlessFalse(Attribute(retry, "enabled"));
    });
}

void ConfigDocument::SetRetryEnabled(bool enabled) {
    RunGuarded([&] {
        if (DOMElement* retry = RequireElement("retry", kMsgAccessError, kRetryPath))
            SetAttribute(retry, "enabled", BoolText(enabled));
    });
}

int ConfigDocument::GetRetryLimit() {
    return Guarded(0, [&] {
        DOMElement* retry = RequireElement("retry", kMsgAccessError, kRetryPath);
        // LeadingInteger turns text such as " 7x" into 7 and a value with no leading digits into
        // 0.
        return retry ? LeadingInteger(Attribute(retry, "retry-limit")) : 0;
    });
}

void ConfigDocument::SetRetryLimit(int limit) {
    RunGuarded([&] {
        // to_string writes any int, negative ones included, in plain decimal.
        if (DOMElement* retry = RequireElement("retry", kMsgAccessError, kRetryPath))
            SetAttribute(retry, "retry-limit", std::to_string(limit));
    });
}

bool ConfigDocument::GetRetryAlternative() {
    return Guarded(false, [&] {
        DOMElement* retry = RequireElement("retry", kMsgAccessError, kRetryPath);
        return retry && UnlessFalse(Attribute(retry, "alternative"));
    });
}

void ConfigDocument::SetRetryAlternative(bool alternative) {
    RunGuarded([&] {
        if (DOMElement* retry = RequireElement("retry", kMsgAccessError, kRetryPath))
            SetAttribute(retry, "alternative", BoolText(alternative));
    });
}

bool ConfigDocument::GetAutorunEnabled() {
    // After a library exception this reads as enabled, so a broken document never removes
    // the user's auto-start entry.
    return Guarded(true, [&] {
        DOMElement* autorun = RequireElement("autorun", kMsgAccessError, kAutorunPath);
        // Only exactly "true" enables, so an absent attribute or a missing element reads as
        // disabled, unlike the other switches here.
        return autorun && TrueOnly(Attribute(autorun, "enabled"));
    });
}

void ConfigDocument::SetAutorunEnabled(bool enabled) {
    // With the autorun element missing, the getter reads false; disabling then returns here, while
    // enabling writes the entry and then fails to store the attribute.
    if (enabled == GetAutorunEnabled()) return;
    // The entry follows the request even when the setting itself cannot be written.
    if (enabled) WriteAutoStartEntry();
    else DeleteAutoStartEntry();
    RunGuarded([&] {
        if (DOMElement* autorun = RequireElement("autorun", kMsgAccessError, kAutorunPath))
            SetAttribute(autorun, "enabled", BoolText(enabled));
    });
}

bool ConfigDocument::GetAutorunSilent() {
    return Guarded(false, [&] {
        DOMElement* autorun = RequireElement("autorun", kMsgAccessError, kAutorunPath);
        // An absent silent attribute reads as true, and a missing element as false.
        return autorun && UnlessFalse(Attribute(autorun, "silent"));
    });
}

void ConfigDocument::SetAutorunSilent(bool silent) {
    // An unchanged value returns before any write.
    if (silent == GetAutorunSilent()) return;
    RunGuarded([&] {
        if (DOMElement* autorun = RequireElement("autorun", kMsgAccessError, kAutorunPath))
            SetAttribute(autorun, "silent", BoolText(silent));
    });
}

bool ConfigDocument::GetRouteUse() {
    return Guarded(false, [&] {
        DOMElement* route = RequireElement("route", kMsgAccessError, kRoutePath);
        // Route use needs both a use value other than "false" and at least one routeitem; an empty
        // list reads as off whatever the attribute says.
        if (!route || Attribute(route, "use") == "false") return false;
        return GetRouteItemCount() > 0;
    });
}

void ConfigDocument::SetRouteUse(bool use) {
    RunGuarded([&] {
        // Asking for use while no routeitem exists stores "false".
        if (DOMElement* route = RequireElement("route", kMsgAccessError, kRoutePath))
            SetAttribute(route, "use", BoolText(use && GetRouteItemCount() > 0));
    });
}

std::string ConfigDocument::CenterValue(const char* attribute, std::string_view fallback) {
    // The fallback is returned for a missing element, for an absent or empty attribute, and after
    // a library exception.
    return Guarded(std::string(fallback), [&] {
        DOMElement* center = RequireElement("center", kMsgAccessError, kCenterPath);
        std::string value = center ? Attribute(center, attribute) : std::string();
        return value.empty() ? std::string(fallback) : value;
    });
}

std::string ConfigDocument::GetCenterHost() { return CenterValue("host", build::kDefaultCenterHost); }
std::string ConfigDocument::GetAuthProc() { return CenterValue("auth-proc", kDefaultAuthProc); }
std::string ConfigDocument::GetClearProc() { return CenterValue("clear-proc", kDefaultClearProc); }
std::string ConfigDocument::GetReportProc() { return CenterValue("report-proc", kDefaultReportProc); }

void ConfigDocument::SetCenterHost(const std::string& host) {
    // The comparison is made with the effective value, fallback included, so setting the build
    // default while no host attribute is stored writes nothing.
    if (host == GetCenterHost()) return;
    RunGuarded([&] {
        // Without a root element there is nowhere to create center, so only LastError changes.
        if (!Document() || !Document()->getDocumentElement()) {
            SetMessageError(kMsgAccessError, kCenterPath);
            return;
        }
        DOMElement* center = FirstElement("center");
        if (!center) {
            // A missing center is created under the root with the three default procedure paths
            // written out; unlike with AppendElementOnNewLine, no line-feed text node goes before
            // it.
            center = Document()->createElement(XmlString("center"));
            Document()->getDocumentElement()->appendChild(center);
            SetAttribute(center, "auth-proc", kDefaultAuthProc);
            SetAttribute(center, "clear-proc", kDefaultClearProc);
            SetAttribute(center, "report-proc", kDefaultReportProc);
        }
        SetAttribute(center, "host", host);
    });
}

}  // namespace corvane
