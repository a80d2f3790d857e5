// 1000 route items written through the netlink route table, against the same routes added
// by `ip -batch` as the baseline. Runs in private network namespaces (needs root), prints
// the medians of several rounds (each round times both, back to back) and their ratio,
// never fails.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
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

// Answers every question with IDOK and counts the questions, so the netlink run never waits on a
// user and the total can be printed as messages shown.
class CountingPrompt : public Prompt {
public:
    int ask(const std::string&, const std::string&, PromptButtons, PromptIcon) override {
        ++asked;
        return IDOK;
    }
    int asked = 0;
};

// Counts the routes on corvtun0 marked proto static, which is how every line of the batch file
// adds them.
size_t countTunnelRoutes() {
    size_t n = 0;
    for (const std::string& line : testing::ipRoutes())
        if (line.find("dev corvtun0 proto static") != std::string::npos) ++n;
    return n;
}

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Sorts a copy and takes the upper middle for an even count, or 0 when empty. Example: {3,1,2,4}
// sorts to {1,2,3,4}, and index 2 gives 3.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    // A non-numeric argument gives atoi 0, which max raises to one round; with no argument there
    // are 7 rounds.
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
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
        // items is not changed after this point, so the pointers stay valid for every round.
        std::vector<const RouteItem*> pointers;
        for (const RouteItem& item : items) pointers.push_back(&item);

        char path[] = "/tmp/corvane-route-bench-XXXXXX";
        int fd = mkstemp(path);
        if (fd < 0) throw std::runtime_error("mkstemp failed");
        // Only the name is needed from mkstemp. The ofstream writes the file and closes at the end
        // of its scope, so the file is complete before ip reads it.
        close(fd);
        {
            std::ofstream file(path);
            for (const std::string& line : batch) file << line << '\n';
        }

        std::vector<double> netlinkTimes, baselineTimes, ratios;
        size_t netlinkRoutes = 0, batchRoutes = 0;
        int shown = 0;
        for (int round = 0; round < rounds; ++round) {
            // Netlink route table.
            testing::enterPrivateNetwork();
            auto tunnel = std::make_unique<testing::TunDevice>("corvtun0", "10.200.0.2", "10.200.0.1");
            {
                NetlinkRouteTable table;
                CountingPrompt prompt;
                auto begin = Clock::now();
                applyRoutesThroughTunnel(table, prompt, testing::ipv4("10.200.0.2"), pointers);
                netlinkTimes.push_back(seconds(Clock::now() - begin));
                shown += prompt.asked;
            }
            // The count is overwritten each round, so only the last round's count is printed.
            netlinkRoutes = countTunnelRoutes();

            // Baseline: the same routes through iproute2's batch mode, in a fresh namespace.
            tunnel.reset();
            testing::enterPrivateNetwork();
            tunnel = std::make_unique<testing::TunDevice>("corvtun0", "10.200.0.2", "10.200.0.1");
            auto begin = Clock::now();
            testing::run(std::string("ip -batch ") + path);
            baselineTimes.push_back(seconds(Clock::now() - begin));
            batchRoutes = countTunnelRoutes();
            // Each round stores its own ratio, and the printout takes the median of these ratios
            // rather than the ratio of the two medians. A zero baseline time gives 0.
            ratios.push_back(baselineTimes.back() > 0 ? netlinkTimes.back() / baselineTimes.back() : 0.0);
        }
        unlink(path);

        std::printf("route items: %d (%d networks, %d hosts), medians of %d rounds\n", kItems, kNetworks,
                    kItems - kNetworks, rounds);
        std::printf("netlink route table: %.4f s, %zu routes, %d messages shown\n", median(netlinkTimes),
                    netlinkRoutes, shown);
        std::printf("ip -batch (baseline): %.4f s, %zu routes\n", median(baselineTimes), batchRoutes);
        std::printf("ratio netlink / ip -batch: %.2f\n", median(ratios));
    } catch (const std::exception& e) {
        std::printf("route benchmark not run: %s\n", e.what());
    }
    return 0;
}
