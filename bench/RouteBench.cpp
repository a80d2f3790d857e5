// 1000 route items written through the netlink route table, against the same routes added
// by `ip -batch` as the baseline. Runs in private network namespaces (needs root), prints
// the times and their ratio, never fails.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "base/Prompt.h"
#include "routing/ApplyRoutes.h"
#include "routing/NetNamespace.h"
#include "routing/NetlinkRouteTable.h"
#include "routing/RouteItem.h"

namespace {

using namespace corvane;
using Clock = std::chrono::steady_clock;

class CountingPrompt : public Prompt {
public:
    int ask(const std::string&, const std::string&, PromptButtons, PromptIcon) override {
        ++asked;
        return IDOK;
    }
    int asked = 0;
};

size_t countTunnelRoutes() {
    size_t n = 0;
    for (const std::string& line : testing::ipRoutes())
        if (line.find("dev corvtun0 proto static") != std::string::npos) ++n;
    return n;
}

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

}  // namespace

int main() {
    constexpr int kItems = 1000;
    constexpr int kNetworks = 200;  // the rest are single hosts
    try {
        std::vector<RouteItem> items;
        std::vector<std::string> batch;
        for (int i = 0; i < kItems; ++i) {
            if (i < kNetworks) {
                std::string host = "10.150." + std::to_string(i) + ".9";
                items.emplace_back(host.c_str(), "255.255.255.0", nullptr);
                batch.push_back("route add 10.150." + std::to_string(i) + ".0/24 dev corvtun0 proto static metric 1");
            } else {
                std::string host = "10.160." + std::to_string(i / 200) + "." + std::to_string(i % 200 + 1);
                items.emplace_back(host.c_str(), nullptr, nullptr);
                batch.push_back("route add " + host + "/32 dev corvtun0 proto static metric 1");
            }
        }
        std::vector<const RouteItem*> pointers;
        for (const RouteItem& item : items) pointers.push_back(&item);

        // Netlink route table.
        testing::enterPrivateNetwork();
        auto tunnel = std::make_unique<testing::TunDevice>("corvtun0", "10.200.0.2", "10.200.0.1");
        NetlinkRouteTable table;
        CountingPrompt prompt;
        auto begin = Clock::now();
        applyRoutesThroughTunnel(table, prompt, testing::ipv4("10.200.0.2"), pointers);
        double netlink = seconds(Clock::now() - begin);
        size_t netlinkRoutes = countTunnelRoutes();

        // Baseline: the same routes through iproute2's batch mode, in a fresh namespace.
        tunnel.reset();
        testing::enterPrivateNetwork();
        tunnel = std::make_unique<testing::TunDevice>("corvtun0", "10.200.0.2", "10.200.0.1");
        char path[] = "/tmp/corvane-route-bench-XXXXXX";
        int fd = mkstemp(path);
        if (fd < 0) throw std::runtime_error("mkstemp failed");
        close(fd);
        {
            std::ofstream file(path);
            for (const std::string& line : batch) file << line << '\n';
        }
        begin = Clock::now();
        testing::run(std::string("ip -batch ") + path);
        double baseline = seconds(Clock::now() - begin);
        unlink(path);
        size_t batchRoutes = countTunnelRoutes();

        std::printf("route items: %d (%d networks, %d hosts)\n", kItems, kNetworks, kItems - kNetworks);
        std::printf("netlink route table: %.4f s, %zu routes, %d messages shown\n", netlink, netlinkRoutes, prompt.asked);
        std::printf("ip -batch (baseline): %.4f s, %zu routes\n", baseline, batchRoutes);
        std::printf("ratio netlink / ip -batch: %.2f\n", baseline > 0 ? netlink / baseline : 0.0);
    } catch (const std::exception& e) {
        std::printf("route benchmark not run: %s\n", e.what());
    }
    return 0;
}
