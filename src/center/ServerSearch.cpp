#include "center/ServerSearch.h"

#include <algorithm>
#include <chrono>
#include <system_error>

#include "base/Messages.h"

namespace corvane {

ServerSearch::~ServerSearch() {
    // Destroyed mid-search (the program ends): the probes stop at once instead of running
    // into their time-outs.
    stop_.set();
    joinAll();
}

void ServerSearch::post(uintptr_t wParam, intptr_t lParam) {
    if (notify_) notify_->post(MSG_SEARCH_RESULT, wParam, lParam);
}

void ServerSearch::joinAll() {
    // Only the waiter joins the probes; after it has ended they are all joined.
    if (waiter_.joinable()) waiter_.join();
    probes_.clear();
}

void ServerSearch::SearchAddresses(ServerEntry& entry) {
    if (entry_) return;
    joinAll();
    std::vector<uint32_t> candidates = entry.addresses();
    if (candidates.empty() || candidates.size() > kMaxCandidates) {
        post(SEARCH_KIND_ADDRESSES, 0);
        return;
    }
    entry_ = &entry;
    stop_.reset();
    {
        std::lock_guard guard(lock_);
        results_.clear();
    }
    probes_.reserve(candidates.size());
    for (uint32_t address : candidates) {
        try {
            probes_.emplace_back([this, address] { probe(address); });
        } catch (const std::system_error&) {
            // A probe that cannot start simply gives no result; the others go on.
        }
    }
    try {
        waiter_ = std::thread([this] {
            for (std::thread& t : probes_) t.join();
            post(SEARCH_KIND_ADDRESSES | SEARCH_DONE_BIT, 0);
        });
    } catch (const std::system_error&) {
        // Without a waiter nobody would report: wait here, then report as it would have.
        for (std::thread& t : probes_) t.join();
        post(SEARCH_KIND_ADDRESSES | SEARCH_DONE_BIT, 0);
    }
}

void ServerSearch::probe(uint32_t address) {
    auto start = std::chrono::steady_clock::now();
    HttpRequest request;
    request.method = "GET";
    request.url = "http://" + DottedAddress(address) + "/";
    request.accept = "text/plain, text/html";
    HttpOutcome outcome = PerformHttp(request, httpOptions_, &stop_);
    auto end = std::chrono::steady_clock::now();
    bool answered = outcome.answered() && !outcome.readFailed && !outcome.stopped && outcome.status == 200;
    if (!answered) return;
    int64_t elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(end - start).count() / 100;
    std::lock_guard guard(lock_);
    results_.push_back({elapsed, address});
}

void ServerSearch::Collect(bool success) {
    // The waiter has posted and is ending; the probes have all ended before it posted.
    joinAll();
    std::lock_guard guard(lock_);
    if (success && entry_) {
        std::stable_sort(results_.begin(), results_.end(),
                         [](const ProbeResult& a, const ProbeResult& b) { return a.elapsed < b.elapsed; });
        std::vector<uint32_t> ordered;
        ordered.reserve(results_.size());
        for (const ProbeResult& r : results_) ordered.push_back(r.address);
        entry_->setAddresses(std::move(ordered));
        entry_->setSingle(true);
    }
    entry_ = nullptr;
    results_.clear();
}

}  // namespace corvane
