// Finds which address of a server entry answers fastest: one HTTP probe per address, all at
// once, a waiter that reports when every probe has ended, and Collect, which keeps the
// answering addresses in speed order.
#pragma once

#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "base/MessageTarget.h"
#include "base/StopEvent.h"
#include "center/HttpExchange.h"
#include "center/ServerEntry.h"

namespace corvane {

// The search kind reported in MSG_SEARCH_RESULT's wParam, and the bit for "completed".
inline constexpr uintptr_t SEARCH_KIND_ADDRESSES = 2;
inline constexpr uintptr_t SEARCH_DONE_BIT = 0x10;

struct ProbeResult {
    int64_t elapsed = 0;     // 100 ns units
    uint32_t address = 0;    // network byte order
};

class ServerSearch {
public:
    // The most candidates one search takes; a larger entry is refused with the failure
    // message and nothing is probed.
    static constexpr size_t kMaxCandidates = 64;

    ServerSearch() = default;
    ~ServerSearch();
    ServerSearch(const ServerSearch&) = delete;
    ServerSearch& operator=(const ServerSearch&) = delete;

    void SetNotifyTarget(MessageTarget* target) { notify_ = target; }
    // Time-outs of the probes; tests also send the probed addresses to local servers.
    void SetHttpOptions(HttpOptions options) { httpOptions_ = std::move(options); }

    // Probes every address of `entry`; ignored while a search is under way. The entry must
    // stay alive and unchanged until Collect.
    void SearchAddresses(ServerEntry& entry);
    // On MSG_SEARCH_RESULT: with success, the entry keeps only the addresses that answered,
    // fastest first (equal times in finishing order) and gets the single flag. Always ends
    // the search.
    void Collect(bool success);

    bool IsSearching() const { return entry_ != nullptr; }

private:
    void probe(uint32_t address);
    void post(uintptr_t wParam, intptr_t lParam);
    void joinAll();

    MessageTarget* notify_ = nullptr;
    HttpOptions httpOptions_;
    ServerEntry* entry_ = nullptr;
    std::vector<std::thread> probes_;
    std::thread waiter_;
    StopEvent stop_;  // set only when the search is destroyed while probes still run
    std::mutex lock_;
    std::vector<ProbeResult> results_;
};

}  // namespace corvane
