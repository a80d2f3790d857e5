/*
 * Runs one body at a time on its own thread; running_ tracks the body while joinability tracks the
 * unjoined thread, so a finished thread is reclaimed by the next start.
 */
#include "base/WorkerThread.h"

#include <system_error>

namespace corvane {

bool WorkerThread::start(std::function<void(const StopEvent&)> body) {
    if (thread_.joinable()) {
        if (running_.load()) return false;
        thread_.join();  // the previous body has ended; reclaim its thread
    }
    stopEvent_.reset();
    running_.store(true);
    try {
        thread_ = std::thread([this, body = std::move(body)] {
            body(stopEvent_);
            running_.store(false);
        });
    } catch (const std::system_error&) {
        running_.store(false);
        return false;
    }
    return true;
}

void WorkerThread::stop() {
    stopEvent_.set();
    if (!thread_.joinable()) return;
    // Joining its own thread would throw, so from the worker only the event is set.
    if (thread_.get_id() == std::this_thread::get_id()) return;
    thread_.join();
}

}  // namespace corvane
