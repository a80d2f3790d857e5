// Measures the center client against the substitute center on loopback and prints ratios
// against a baseline taken in the same run:
//  1. a full authentication (worker thread, request, XML parse with validation) against a
//     bare HTTP POST of the same body to the same center;
//  2. a search over 64 addresses against its slowest probe alone.
// Prints figures only; never fails.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <arpa/inet.h>

#include "base/BuildSettings.h"
#include "base/Messages.h"
#include "center/CenterAuthenticator.h"
#include "center/FormEncoding.h"
#include "center/ServerSearch.h"
#include "support/QueueTarget.h"
#include "tools/FakeCenter.h"

using namespace corvane;
using Clock = std::chrono::steady_clock;

namespace {

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void benchAuthentication(tools::FakeCenter& center, int rounds) {
    tools::CenterUser user;
    user.password = "pw";
    user.reply.notes = {{"1", "2024-01-01", "http://n/1", "Notice", std::nullopt, "#FF0000", "Some text."}};
    center.setUser("bench", user);
    testing::QueueTarget target;
    CenterAuthenticator auth;

    HttpRequest bare;
    bare.method = "POST";
    bare.url = "http://" + center.hostText() + center.authPath;
    bare.accept = "application/xml, text/xml";
    bare.body = FormBody({{"username", "bench"}, {"password", "pw"}, {"version", build::kProductVersion},
                          {"locale", "ko"}});
    HttpOptions options;

    std::vector<double> full, post;
    for (int i = 0; i < rounds; ++i) {
        auto start = Clock::now();
        HttpOutcome outcome = PerformHttp(bare, options, nullptr);
        post.push_back(msSince(start));
        if (outcome.status != 200) std::printf("bare POST failed\n");

        start = Clock::now();
        auth.Start("bench", "pw", center.hostText(), center.authPath, &target);
        auto message = target.nextOf(MSG_AUTH_RESULT, std::chrono::seconds(30));
        auth.Stop();
        full.push_back(msSince(start));
        if (!message || message->wParam != 1) std::printf("authentication failed: %s\n", auth.LastErrorText().c_str());
    }
    double f = median(full), p = median(post);
    std::printf("authentication: full %.3f ms, bare POST %.3f ms, ratio %.2f (median of %d)\n", f, p,
                p > 0 ? f / p : 0.0, rounds);
}

void benchSearch(tools::FakeCenter& center, int rounds) {
    const int count = static_cast<int>(ServerSearch::kMaxCandidates);
    const int slowestMs = 200;
    HttpOptions options;
    std::vector<uint32_t> addresses;
    std::string slowest;
    for (int i = 0; i < count; ++i) {
        std::string address = "10.64.0." + std::to_string(i + 1);
        tools::Answer answer;
        answer.delay = std::chrono::milliseconds(slowestMs * i / (count - 1));
        center.setProbe(address, answer);
        options.connectTo.push_back(center.connectTo(address));
        addresses.push_back(inet_addr(address.c_str()));
        slowest = address;
    }
    testing::QueueTarget target;
    auto runSearch = [&](std::vector<uint32_t> list) {
        ServerSearch search;
        search.SetNotifyTarget(&target);
        search.SetHttpOptions(options);
        ServerEntry entry("bench", [&](const std::string&, std::vector<uint32_t>& out) {
            out = list;
            return 0;
        });
        auto start = Clock::now();
        search.SearchAddresses(entry);
        target.nextOf(MSG_SEARCH_RESULT, std::chrono::seconds(60));
        search.Collect(true);
        double ms = msSince(start);
        if (entry.addresses().size() != list.size()) std::printf("search lost addresses\n");
        return ms;
    };
    std::vector<double> all, single;
    for (int i = 0; i < rounds; ++i) {
        all.push_back(runSearch(addresses));
        single.push_back(runSearch({inet_addr(slowest.c_str())}));
    }
    double a = median(all), s = median(single);
    std::printf("search: %d addresses %.1f ms, slowest probe alone %.1f ms, ratio %.2f (median of %d)\n", count, a,
                s, s > 0 ? a / s : 0.0, rounds);
}

}  // namespace

int main(int argc, char** argv) {
    setenv("no_proxy", "*", 1);
    int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50;
    tools::FakeCenter center;
    if (!center.start("127.0.0.1", 0, 80)) {
        std::printf("cannot start the substitute center\n");
        return 0;
    }
    benchAuthentication(center, rounds);
    benchSearch(center, std::max(1, rounds / 10));
    center.stop();
    return 0;
}
