// Long work asked for on the GUI thread runs on a worker while the GUI thread's loop
// keeps serving timers: its failure comes back to the caller, and work asked for from
// that loop while other work is waited for runs beside it.

#include "foundation/OffGuiThread.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

namespace {

// Waits on the worker until the flag is set, for at most five seconds.
bool waitFor(const std::atomic<bool> &flag)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!flag && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return flag;
}

TEST(OffGuiThreadTest, TheLoopServesTimersWhileTheWorkRunsElsewhere)
{
    std::atomic<bool> served = false;
    QThread *workThread = nullptr;
    QTimer::singleShot(0, [&] { served = true; });
    RunOffGuiThread([&] {
        workThread = QThread::currentThread();
        EXPECT_TRUE(waitFor(served)) << "the GUI thread's timer did not run while the work waited for it";
    });
    EXPECT_NE(workThread, QThread::currentThread());
}

TEST(OffGuiThreadTest, AFailureComesBackToTheCaller)
{
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        EXPECT_THROW(RunOffGuiThread([] { throw std::runtime_error("disk gone"); }), std::runtime_error);
    }
    bool ran = false;
    RunOffGuiThread([&] { ran = true; });
    EXPECT_TRUE(ran) << "work after a failure";
}

// A timer of the waiting loop asks for work of its own, which the outer work waits for:
// both must run at once.
TEST(OffGuiThreadTest, WorkAskedForWhileOtherWorkWaitsRunsBesideIt)
{
    std::atomic<bool> innerDone = false;
    bool outerSawInner = false;
    QTimer::singleShot(0, [&] { RunOffGuiThread([&] { innerDone = true; }); });
    RunOffGuiThread([&] { outerSawInner = waitFor(innerDone); });
    EXPECT_TRUE(outerSawInner);
}

} // namespace
