// Writing route items into the routing table once the tunnel is up.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace corvane {

class Prompt;
class RouteItem;
class RouteTable;

// The body of the wizard's applyRoutes once the tunnel addresses are known: reads the
// routing and address tables once, finds the interface that carries `clientTunnelAddress`
// (index 0 when none does) and applies every item in order with that interface and the
// client address as next hop. A failing item does not stop the others; failures with a
// system text are shown through `prompt`.
void applyRoutesThroughTunnel(RouteTable& table, Prompt& prompt, uint32_t clientTunnelAddress,
                              const std::vector<const RouteItem*>& items);

// The wizard's applyRoutes: asks `clientTunnelAddress` for the local address of the tunnel;
// when that throws (no connection, or the dialer refuses) nothing is read, written or shown.
void applyRoutesIfConnected(RouteTable& table, Prompt& prompt,
                            const std::function<uint32_t()>& clientTunnelAddress,
                            const std::vector<const RouteItem*>& items);

// The system's text for a route-table error number, empty when the system has none.
std::string routeErrorText(int error);

// For a route change refused for want of privilege (EPERM, EACCES): what the user can do
// about it (start the installed program, which carries cap_net_admin, or give the program
// that capability). Empty for every other error.
std::string routeCapabilityHint(int error);

}  // namespace corvane
