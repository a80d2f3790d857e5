// The route items stored as "routeitem" elements inside "route".
#include <xercesc/dom/DOM.hpp>

#include <strings.h>

#include <vector>

#include "config/ConfigDocument.h"
#include "config/XmlPlatform.h"

XERCES_CPP_NAMESPACE_USE

namespace corvane {

namespace {

constexpr unsigned kMsgAccessError = 11105;
constexpr const char* kRoutePath = "corvaneconfig/route";

}  // namespace

// Absent attributes become empty strings; the c_str pointers are used only while the local strings
// live.
std::unique_ptr<RouteItem> ConfigDocument::MakeRouteItem(const DOMElement* element) {
    std::string host = Attribute(element, "hostname");
    std::string mask = Attribute(element, "netmask");
    std::string dest = Attribute(element, "dest-addr");
    return std::make_unique<RouteItem>(host.c_str(), mask.c_str(), dest.c_str());
}

int ConfigDocument::GetRouteItemCount() {
    // Counts every routeitem anywhere below the root, whatever its parent; GetRouteItem indexes
    // into the same list.
    return Guarded(0, [&] {
        DOMNodeList* items = Elements("routeitem");
        return items ? static_cast<int>(items->getLength()) : 0;
    });
}

std::unique_ptr<RouteItem> ConfigDocument::GetRouteItem(int index) {
    std::unique_ptr<RouteItem> item;
    RunGuarded([&] {
        DOMNodeList* items = Elements("routeitem");
        // A negative or too large index gives null without touching LastError.
        if (!items || index < 0 || static_cast<XMLSize_t>(index) >= items->getLength()) return;
        item = MakeRouteItem(static_cast<DOMElement*>(items->item(static_cast<XMLSize_t>(index))));
    });
    return item;
}

std::unique_ptr<RouteItem> ConfigDocument::FindRouteItem(const std::string& hostName) {
    std::unique_ptr<RouteItem> item;
    RunGuarded([&] {
        const DOMElement* match = nullptr;
        // There is no break, so with duplicate host names the last match in document order is
        // returned; matching is case-sensitive.
        for (DOMElement* element : ElementSnapshot("routeitem"))
            if (Attribute(element, "hostname") == hostName) match = element;
        if (match) item = MakeRouteItem(match);
    });
    return item;
}

void ConfigDocument::AddRouteItem(const RouteItem& item) {
    RunGuarded([&] {
        // Each call appends a new element, and an existing element with the same host name stays
        // beside it.
        DOMElement* route = RequireElement("route", kMsgAccessError, kRoutePath);
        if (!route) return;
        DOMElement* element = AppendElementOnNewLine(route, "routeitem");
        SetAttribute(element, "hostname", item.hostName());
        SetAttribute(element, "netmask", item.netMask());
        SetAttribute(element, "dest-addr", item.destAddr());
    });
}

void ConfigDocument::DeleteRouteItem(const std::string& hostName) {
    RunGuarded([&] {
        for (DOMElement* element : ElementSnapshot("routeitem")) {
            // Every exact, case-sensitive match is removed; the snapshot stays valid as elements
            // leave the live list.
            if (Attribute(element, "hostname") != hostName) continue;
            element->getParentNode()->removeChild(element)->release();
        }
    });
}

void ConfigDocument::UpdateRouteItem(const RouteItem& item) {
    RunGuarded([&] {
        for (DOMElement* element : ElementSnapshot("routeitem")) {
            // Unlike Find and Delete, this match ignores case, and only the first hit is changed:
            // a stored "ALPHA" updated with "alpha" matches and is then stored as "alpha".
            if (strcasecmp(Attribute(element, "hostname").c_str(), item.hostName().c_str()) != 0) continue;
            SetAttribute(element, "hostname", item.hostName());
            SetAttribute(element, "netmask", item.netMask());
            SetAttribute(element, "dest-addr", item.destAddr());
            return;
        }
    });
}

}  // namespace corvane
