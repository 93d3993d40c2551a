#pragma once

// How long the GUI thread stays away from its event loop: a timer fires every
// millisecond while the loop runs, and the block around a moment is the stretch between
// the last firing before it and the first after it. Moments and blocks in seconds on
// the steady clock.

#include "GuiBlockStacks.h"

#include <QEventLoop>
#include <QObject>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <vector>

class GuiBlockMeter : public QObject
{
public:
    GuiBlockMeter()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] {
            m_fires.push_back(now());
            GuiBlockStacks::fired();
        });
        m_timer.start();
        GuiBlockStacks::startOnGuiThread();
    }

    ~GuiBlockMeter() { GuiBlockStacks::stop(); }

    static double now()
    {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    }

    // Runs the event loop for a few milliseconds, so a block going on ends here.
    void settle(int milliseconds = 5)
    {
        QEventLoop loop;
        QTimer::singleShot(milliseconds, Qt::PreciseTimer, &loop, &QEventLoop::quit);
        loop.exec();
    }

    // The block that holds the moment, in milliseconds; -1 without a firing on each side.
    double blockAroundMs(double moment) const
    {
        const auto after = std::upper_bound(m_fires.cbegin(), m_fires.cend(), moment);
        if (after == m_fires.cbegin() || after == m_fires.cend())
            return -1;
        return (*after - *std::prev(after)) * 1000.0;
    }

    // The longest block that holds any moment from first to last, in milliseconds.
    double longestBlockMs(double first, double last) const
    {
        double longest = blockAroundMs(first);
        auto fire = std::upper_bound(m_fires.cbegin(), m_fires.cend(), first);
        for (; fire != m_fires.cend() && *fire <= last; ++fire)
            longest = std::max(longest, blockAroundMs(*fire));
        return longest;
    }

private:
    QTimer m_timer;
    std::vector<double> m_fires;
};
