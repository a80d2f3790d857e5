/*
 * Checks WorkerThread's life cycle. start runs a body on another thread with a StopEvent, and stop
 * sets that event and joins. A second start is refused while a body runs. After a body ends, by
 * stop or by itself, start works again with an unset event.
 */
#include "base/WorkerThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

namespace corvane {
namespace {

using namespace std::chrono_literals;

TEST(WorkerThread, StopWakesAWaitingWorkerAndJoins) {
    WorkerThread worker;
    std::atomic<bool> sawStop{false};
    // The body waits up to 60 s, so stop returning within 5 s with sawStop true shows that it woke
    // the wait through the event.
    ASSERT_TRUE(worker.start([&](const StopEvent& stop) { sawStop = stop.waitFor(60s); }));
    EXPECT_TRUE(worker.isRunning());
    auto begin = std::chrono::steady_clock::now();
    worker.stop();
    EXPECT_LT(std::chrono::steady_clock::now() - begin, 5s);
    EXPECT_TRUE(sawStop);
    EXPECT_FALSE(worker.isRunning());
}

TEST(WorkerThread, RefusesASecondStartWhileRunningAndRestartsAfterwards) {
    WorkerThread worker;
    std::atomic<int> runs{0};
    ASSERT_TRUE(worker.start([&](const StopEvent& stop) { ++runs; stop.waitFor(60s); }));
    EXPECT_FALSE(worker.start([&](const StopEvent&) { ++runs; }));
    worker.stop();
    ASSERT_TRUE(worker.start([&](const StopEvent&) { ++runs; }));
    worker.stop();
    EXPECT_EQ(runs, 2);
}

TEST(WorkerThread, StartAfterTheBodyEndedWithoutStop) {
    WorkerThread worker;
    ASSERT_TRUE(worker.start([](const StopEvent&) {}));
    while (worker.isRunning()) std::this_thread::sleep_for(1ms);
    std::atomic<int> sawSet{-1};
    ASSERT_TRUE(worker.start([&](const StopEvent& stop) { sawSet = stop.isSet(); }));
    while (worker.isRunning()) std::this_thread::sleep_for(1ms);
    EXPECT_EQ(sawSet, 0);
}

}  // namespace
}  // namespace corvane
