// One worker thread with its stop event: start, stop (signal and wait), is-running.
#pragma once

#include <atomic>
#include <functional>
#include <thread>

#include "base/StopEvent.h"

namespace corvane {

class WorkerThread {
public:
    WorkerThread() = default;
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;
    ~WorkerThread() { stop(); }

    // Starts `body` on a new thread with a cleared stop event. False when one still runs
    // or the thread cannot be created.
    bool start(std::function<void(const StopEvent&)> body);

    // Signals the stop event and waits for the thread to end. Safe to call from the
    // worker itself (it then only signals) and when nothing runs.
    void stop();

    // True between start() and the end of the body.
    bool isRunning() const { return running_.load(); }

    // True after start() until stop() joined the thread (the body may have ended).
    bool isStarted() const { return thread_.joinable(); }

private:
    std::thread thread_;
    StopEvent stopEvent_;
    std::atomic<bool> running_{false};
};

}  // namespace corvane
