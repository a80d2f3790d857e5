// Placeholder storage rules until the address arithmetic lands.
#include "routing/RouteItem.h"

#include <algorithm>
#include <stdexcept>

namespace corvane {
namespace {
std::string lower(const char* text) {
    std::string s = text ? text : "";
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}
}  // namespace

RouteItem::RouteItem() = default;

RouteItem::RouteItem(const char* hostName, const char* netMask, const char* destAddr) {
    if (!hostName) throw std::invalid_argument("Parameter input must not be null.");
    hostName_ = lower(hostName);
    netMask_ = lower(netMask);
    if (netMask_.empty()) netMask_ = "255.255.255.255";
    destAddr_ = lower(destAddr);
    if (destAddr_.empty()) destAddr_ = hostName_;
}

}  // namespace corvane
