/*
 * Runs show requests on one worker thread and applies the newest result on the object's own
 * thread. While one show runs, a single further request waits, and a newer one replaces it. The
 * worker leaves its result in a map under the mutex and posts finished, which applies it or drops
 * it and starts the waiting request.
 */
#include "RecordShowQueue.h"

#include "foundation/OffGuiThread.h"
#include "foundation/PoolTask.h"

#include <QThread>

RecordShowQueue::RecordShowQueue(QObject *parent) : QObject(parent)
{
    m_pool.setMaxThreadCount(1);
    m_pool.setExpiryTimeout(-1);
}

RecordShowQueue::~RecordShowQueue()
{
    stop();
}

void RecordShowQueue::stop()
{
    m_waiting.reset();
    if (m_superseded)
        m_superseded->store(true);
    // Cleared so that a finished call still queued finds no matching show and starts nothing.
    m_running = 0;
    m_pool.waitForDone();
    const std::lock_guard lock(m_mutex);
    m_results.clear();
}

void RecordShowQueue::request(Work work)
{
    ++m_asked;
    if (!m_running) {
        start(std::move(work));
        return;
    }
    // With show 1 running, requests 2 and 3 leave 3 waiting: 1 is told to give up and 2 never
    // runs.
    m_superseded->store(true);
    m_waiting = std::move(work);
}

void RecordShowQueue::start(Work work)
{
    const quint64 show = m_asked;
    m_running = show;
    m_superseded = std::make_shared<std::atomic<bool>>(false);
    {
        const std::lock_guard lock(m_mutex);
        // Set before the task is queued, so settle cannot take a show that has not begun for an
        // ended one.
        m_working = true;
    }
    PoolTask::start(
        [this, show, work = std::move(work), superseded = m_superseded] {
            Result result = work(*superseded);
            {
                // Handed over under the lock: the window's message alone orders nothing a
                // thread checker can see.
                const std::lock_guard lock(m_mutex);
                m_working = false;
                m_results[show] = std::move(result);
            }
            m_ended.notify_all();
            QMetaObject::invokeMethod(this, [this, show] { finished(show); }, Qt::QueuedConnection);
        },
        &m_pool);
}

void RecordShowQueue::finished(quint64 show)
{
    Result result;
    {
        const std::lock_guard lock(m_mutex);
        if (auto done = m_results.extract(show))
            result = std::move(done.mapped());
    }
    if (show != m_running)
        return; // settled meanwhile: its result is dropped
    m_running = 0;
    // A later request makes this result stale, even if the work ran to its end.
    if (show == m_asked && result)
        result();
    if (m_waiting)
        start(*std::exchange(m_waiting, std::nullopt));
}

void RecordShowQueue::settle()
{
    const auto ended = [this] {
        std::unique_lock lock(m_mutex);
        m_ended.wait(lock, [this] { return !m_working; });
    };
    // Elsewhere than on the GUI thread (work it waits for) only the worker's end is waited for.
    if (QThread::currentThread() != thread()) {
        ended();
        return;
    }
    m_waiting.reset();
    if (!m_running)
        return;
    m_superseded->store(true);
    // The result may already be posted; with no show running, finished drops it.
    m_running = 0;
    RunOffGuiThread(ended);
}
