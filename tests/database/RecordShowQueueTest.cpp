// The record pane's show queue at the program's end: the running show is told to stop and
// waited for, so the printer libraries it renders with are let go only after it.

#include "database/RecordShowQueue.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <semaphore>
#include <thread>

TEST(RecordShowQueue, StopTellsTheRunningShowToEndAndWaitsForIt)
{
    RecordShowQueue queue;
    std::binary_semaphore started{0};
    std::atomic<bool> ended{false};
    std::atomic<bool> toldToStop{false};
    std::atomic<int> resultsRun{0};
    queue.request([&](const std::atomic<bool> &superseded) -> RecordShowQueue::Result {
        started.release();
        // Hang guard: a show never told to stop ends after a while and fails below.
        for (int i = 0; i < 20000 && !superseded.load(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        toldToStop = superseded.load();
        ended = true;
        return [&] { ++resultsRun; };
    });
    ASSERT_TRUE(started.try_acquire_for(std::chrono::seconds(20)));

    queue.stop();
    EXPECT_TRUE(ended) << "stop returned while the show still ran";
    EXPECT_TRUE(toldToStop);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(resultsRun, 0) << "a stopped show's result reached the window";
    EXPECT_TRUE(queue.idle());
}
