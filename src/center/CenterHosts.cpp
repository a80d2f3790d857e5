/*
 * Decides which center hosts a request goes to and builds its address, checking that a host text
 * is only a name with an optional port.
 */
#include "center/CenterHosts.h"

#include "base/BuildSettings.h"

namespace corvane {

bool IsBuiltInCenterHost(std::string_view host) {
    for (std::string_view builtIn : build::kCenterHosts)
        if (host == builtIn) return true;
    return false;
}

std::vector<std::string> CandidateHosts(std::string_view configuredHost) {
    const auto& hosts = build::kCenterHosts;
    for (size_t i = 0; i < hosts.size(); ++i) {
        if (configuredHost != hosts[i]) continue;
        std::vector<std::string> candidates;
        // Starts at the matched built-in host and wraps round: a match at index 1 of three gives
        // indexes 1, 2, 0.
        for (size_t k = 0; k < hosts.size(); ++k) candidates.emplace_back(hosts[(i + k) % hosts.size()]);
        return candidates;
    }
    return {std::string(configuredHost)};
}

bool IsValidHostText(std::string_view host) {
    std::string_view name = host;
    // Only the first colon splits the text; a second colon lands in the port and fails the digit
    // check.
    size_t colon = host.find(':');
    if (colon != std::string_view::npos) {
        name = host.substr(0, colon);
        std::string_view port = host.substr(colon + 1);
        // At most five digits keeps the value inside unsigned range before the 1–65535 check: "80"
        // passes, while "0" and "70000" fail.
        if (port.empty() || port.size() > 5) return false;
        unsigned value = 0;
        for (char c : port) {
            if (c < '0' || c > '9') return false;
            value = value * 10 + unsigned(c - '0');
        }
        if (value == 0 || value > 65535) return false;
    }
    if (name.empty() || name.size() > 255 || name.front() == '-' || name.front() == '.') return false;
    for (char c : name) {
        bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
                  c == '-';
        if (!ok) return false;
    }
    return true;
}

std::string CenterUrl(std::string_view host, std::string_view path) {
    std::string url = "http://";
    url += host;
    if (path.empty() || path.front() != '/') url += '/';
    url += path;
    return url;
}

}  // namespace corvane
