// The center hosts a request may go to, and the address built from a host text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace corvane {

// True when `host` equals one of the three built-in center hosts exactly (case counts).
bool IsBuiltInCenterHost(std::string_view host);

// The hosts an authentication tries, in order: a built-in host followed by the other two
// built-in hosts in list order (wrapping round), any other host alone.
std::vector<std::string> CandidateHosts(std::string_view configuredHost);

// A host text the client accepts: a host name or dotted IPv4 address of letters, digits,
// dots and hyphens, optionally followed by ":<port>" (the center listens on port 80; a port
// is only ever given for a center on a test or demo machine). Anything else is refused,
// so no host text can add credentials, a path or a query to the request's address.
bool IsValidHostText(std::string_view host);

// "http://<host><path>"; the path gets a leading "/" when it lacks one.
std::string CenterUrl(std::string_view host, std::string_view path);

}  // namespace corvane
