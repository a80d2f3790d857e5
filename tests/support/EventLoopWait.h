// Helpers that wait for the event loop the way a person waits for the window.
#pragma once

#include <QApplication>

#include <gtest/gtest.h>

#include "support/QtApplication.h"

#include <chrono>
#include <functional>
#include <thread>

namespace corvane::testing {

using QtApplicationEnvironment = QtApplication;

// Runs the event loop until `done` holds or `timeout` passes; true when it holds.
inline bool waitUntil(const std::function<bool()>& done,
                      std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Lets posted events and zero timers run.
inline void settle(std::chrono::milliseconds time = std::chrono::milliseconds(50)) {
    waitUntil([] { return false; }, time);
}

}  // namespace corvane::testing
