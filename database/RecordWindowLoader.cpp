#include "RecordWindowLoader.h"

RecordWindowLoader::RecordWindowLoader(QObject *parent) : QObject(parent)
{
}

RecordWindowLoader::~RecordWindowLoader()
{
    stop();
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
    m_inFlight = std::async(std::launch::async, [this, read = std::move(read), request] {
        RecordWindowData window = read();
        window.request = request;
        // Handed back through the event queue; the worker never waits on the GUI thread.
        QMetaObject::invokeMethod(this, [this, window] { finished(window); }, Qt::QueuedConnection);
    });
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
    if (m_inFlight.valid())
        m_inFlight.get();
    // A result still queued answers a request that is no longer the newest.
    ++m_request;
}
