// The event a disconnection watcher waits on. The remote-access service sets it when the
// watched connection ends; the dialer closes it to end the watcher cooperatively. Shared
// between the two, so neither outlives the other's use of it.
#pragma once

#include <condition_variable>
#include <mutex>

namespace corvane {

class RasWatchEvent {
public:
    enum class WaitResult { Signalled, Closed };

    // Called by the service when the connection ended.
    void set() {
        std::lock_guard lock(mutex_);
        signalled_ = true;
        changed_.notify_all();
    }

    // Called by the owner to abandon the wait: the waiter returns Closed, and whatever
    // the waiter does later under runIfOpen does not happen.
    void close() {
        std::lock_guard action(actionMutex_);
        std::lock_guard lock(mutex_);
        closed_ = true;
        changed_.notify_all();
    }

    // Waits without a time limit until set or closed; closed wins.
    WaitResult wait() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return signalled_ || closed_; });
        if (closed_) return WaitResult::Closed;
        signalled_ = false;  // auto-reset
        return WaitResult::Signalled;
    }

    // Runs `action` unless the event was closed; close() waits until a running action
    // has finished, so after close() returns nothing more happens. The action runs outside
    // the lock that set() takes, so it may call a service that sets events under its own lock.
    template <class F>
    bool runIfOpen(F&& action) {
        std::lock_guard guard(actionMutex_);
        if (isClosed()) return false;
        action();
        return true;
    }

    bool isClosed() const {
        std::lock_guard lock(mutex_);
        return closed_;
    }

private:
    std::mutex actionMutex_;  // serialises runIfOpen with close
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool signalled_ = false;
    bool closed_ = false;
};

}  // namespace corvane
