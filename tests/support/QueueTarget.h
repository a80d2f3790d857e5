// A MessageTarget for tests: collects posted messages and lets the test wait for them.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <vector>

#include "base/MessageTarget.h"

namespace corvane::testing {

// One call to post, kept with its three values exactly as given.
struct PostedMessage {
    unsigned message;
    uintptr_t wParam;
    intptr_t lParam;
};

// Thread-safe queue: post may run on any thread while the test waits in next or nextOf on another.
class QueueTarget : public MessageTarget {
public:
    // notify_all wakes every waiter, so several threads blocked in next all recheck the queue.
    void post(unsigned message, uintptr_t wParam, intptr_t lParam) override {
        std::lock_guard lock(mutex_);
        queue_.push_back({message, wParam, lParam});
        arrived_.notify_all();
    }

    // Takes the next message, waiting up to `timeout`.
    std::optional<PostedMessage> next(std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
        std::unique_lock lock(mutex_);
        // The predicate guards against spurious wakeups; on timeout with the queue still empty the
        // result is nullopt.
        if (!arrived_.wait_for(lock, timeout, [this] { return !queue_.empty(); })) return std::nullopt;
        PostedMessage m = queue_.front();
        queue_.pop_front();
        return m;
    }

    // Takes the next message with number `message`, dropping others before it.
    std::optional<PostedMessage> nextOf(unsigned message,
                                        std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
        // The deadline is fixed once, so dropped messages do not extend the wait: with a 10 s
        // timeout and 3 s spent on unmatched messages, the next call waits at most 7 s.
        auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() < 0) return std::nullopt;
            auto m = next(left);
            if (!m) return std::nullopt;
            if (m->message == message) return m;
        }
    }

    // Takes everything queued so far without waiting; gives an empty vector when nothing is
    // queued.
    std::vector<PostedMessage> drain() {
        std::lock_guard lock(mutex_);
        std::vector<PostedMessage> all(queue_.begin(), queue_.end());
        queue_.clear();
        return all;
    }

private:
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::deque<PostedMessage> queue_;
};

}  // namespace corvane::testing
