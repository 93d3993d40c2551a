#include "RecordWindowLoader.h"

#include "foundation/OffGuiThread.h"
#include "foundation/PoolTask.h"

#include <QThreadPool>

#include <exception>
#include <memory>

namespace {

// The reads run on threads that stay: a thread started for each read added its start
// (milliseconds) to every page move. Each loader has one read in flight; another
// loader's read never queues behind it, so one read waiting for the database lock
// cannot hold up a read its lock holder waits for.
QThreadPool &readers()
{
    static QThreadPool *const pool = PoolTask::keptPool(16);
    return *pool;
}

} // namespace

RecordWindowLoader::RecordWindowLoader(QObject *parent) : QObject(parent)
{
}

RecordWindowLoader::~RecordWindowLoader()
{
    // No event is served here: one would reach this object half gone.
    if (m_inFlight.valid())
        m_inFlight.get();
}

void RecordWindowLoader::request(Read read)
{
    ++m_request;
    if (m_inFlight.valid())
        m_pending = std::move(read);
    else
        start(std::move(read));
}

void RecordWindowLoader::start(Read read)
{
    const quint64 request = m_request;
    m_inFlightRequest = request;
    auto done = std::make_shared<std::promise<void>>();
    m_inFlight = done->get_future();
    PoolTask::start([this, read = std::move(read), request, done] {
        try {
            RecordWindowData window = read();
            window.request = request;
            // Handed back through the event queue; the worker never waits on the GUI thread.
            QMetaObject::invokeMethod(this, [this, window] { finished(window); }, Qt::QueuedConnection);
        } catch (...) {
            done->set_exception(std::current_exception());
            return;
        }
        // Only now may stop() return and the loader go: the hand-back above names it.
        done->set_value();
    }, &readers());
}

void RecordWindowLoader::finished(const RecordWindowData &window)
{
    // The result of a read that stop() already waited for.
    if (window.request != m_inFlightRequest || !m_inFlight.valid())
        return;
    m_inFlight.get();
    if (m_pending) {
        Read next = std::move(m_pending);
        m_pending = nullptr;
        start(std::move(next));
    }
    if (window.request == m_request)
        Q_EMIT windowReady(window);
}

void RecordWindowLoader::stop()
{
    m_pending = nullptr;
    // A read may wait out a commit of the printed marks on a slow disk: the window is
    // served meanwhile. Its result, delivered during the wait, is dropped (the future is
    // taken here); a read started meanwhile is waited for too.
    while (m_inFlight.valid()) {
        std::future<void> inFlight = std::move(m_inFlight);
        RunOffGuiThread([&] { inFlight.wait(); });
        inFlight.get();
    }
    // A result still queued answers a request that is no longer the newest.
    ++m_request;
}
