// Measures the center client against the substitute center on loopback and prints ratios
// against a baseline taken in the same run:
//  1. a full authentication (worker thread, request, XML parse with validation) against a
//     bare HTTP POST of the same body to the same center, also sent from a worker thread and
//     waited for through a posted message, so both pay the same thread costs;
//  2. a search over 64 addresses against its slowest probe alone;
//  3. parsing the authentication reply with the reply object's own parser, reused from one
//     reply to the next, against a new reply object (and parser) for every reply.
// Each figure is the median of several rounds; a round times the measured case and its
// baseline back to back. Prints figures only; never fails.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <arpa/inet.h>

#include "base/BuildSettings.h"
#include "base/Messages.h"
#include "base/WorkerThread.h"
#include "center/CenterAuthenticator.h"
#include "center/CenterReply.h"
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

// The reply body the center sends to the benchmark's user.
std::string replyBody(const HttpRequest& request) {
    return PerformHttp(request, HttpOptions{}, nullptr).body;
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

    std::vector<double> full, post, ratios;
    WorkerThread worker;
    for (int i = 0; i < rounds; ++i) {
        auto start = Clock::now();
        worker.start([&](const StopEvent&) {
            HttpOutcome outcome = PerformHttp(bare, options, nullptr);
            target.post(MSG_AUTH_RESULT, outcome.status == 200 ? 1 : 0, 0);
        });
        auto posted = target.nextOf(MSG_AUTH_RESULT, std::chrono::seconds(30));
        worker.stop();
        post.push_back(msSince(start));
        if (!posted || posted->wParam != 1) std::printf("bare POST failed\n");

        start = Clock::now();
        auth.Start("bench", "pw", center.hostText(), center.authPath, &target);
        auto message = target.nextOf(MSG_AUTH_RESULT, std::chrono::seconds(30));
        auth.Stop();
        full.push_back(msSince(start));
        if (!message || message->wParam != 1) std::printf("authentication failed: %s\n", auth.LastErrorText().c_str());
        ratios.push_back(post.back() > 0 ? full.back() / post.back() : 0.0);
    }
    std::printf("authentication: full %.3f ms, bare POST %.3f ms, ratio %.2f (medians of %d rounds)\n",
                median(full), median(post), median(ratios), rounds);

    // The parse on its own: the same reply again and again.
    const std::string body = replyBody(bare);
    CenterReply reused;
    std::vector<double> reusedUs, freshUs, parseRatios;
    for (int i = 0; i < rounds * 4; ++i) {
        auto start = Clock::now();
        bool accepted = reused.ParseReply(body);
        reusedUs.push_back(msSince(start) * 1000);
        start = Clock::now();
        {
            CenterReply fresh;
            accepted = fresh.ParseReply(body) && accepted;
        }
        freshUs.push_back(msSince(start) * 1000);
        if (!accepted) std::printf("reply rejected: %s\n", reused.ErrorText().c_str());
        parseRatios.push_back(freshUs.back() > 0 ? reusedUs.back() / freshUs.back() : 0.0);
    }
    std::printf("reply parse: reused parser %.1f us, new reply object %.1f us, ratio %.2f (medians of %d rounds)\n",
                median(reusedUs), median(freshUs), median(parseRatios), rounds * 4);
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
    std::vector<double> all, single, ratios;
    for (int i = 0; i < rounds; ++i) {
        all.push_back(runSearch(addresses));
        single.push_back(runSearch({inet_addr(slowest.c_str())}));
        ratios.push_back(single.back() > 0 ? all.back() / single.back() : 0.0);
    }
    std::printf("search: %d addresses %.1f ms, slowest probe alone %.1f ms, ratio %.2f (medians of %d rounds)\n",
                count, median(all), median(single), median(ratios), rounds);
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
