#pragma once

// Steps run on the GUI thread while it waits on a worker (RunOffGuiThread): the worker
// waits until the steps are done and the loop has turned a little after them.

#include "foundation/OffGuiThread.h"

#include <QTimer>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

inline void whileWorkWaits(const std::function<void()> &steps)
{
    std::atomic<bool> done{false};
    QTimer::singleShot(5, [&] {
        steps();
        QTimer::singleShot(20, [&] { done = true; });
    });
    RunOffGuiThread([&] {
        while (!done)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
}
