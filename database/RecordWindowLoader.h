#pragma once

// The paged record loader: reads a record window off the GUI thread. One read is in
// flight at a time; a request made meanwhile waits and only the newest one is read. A
// result is delivered on the loader's thread (the GUI thread) and only when it answers
// the newest request: older ones are dropped. The read never shows a box; a failure
// travels in the result.

#include "RecordWindowData.h"

#include <QObject>

#include <functional>
#include <future>

class RecordWindowLoader : public QObject
{
    Q_OBJECT

public:
    // One read, with everything it needs captured by value; runs on a worker.
    using Read = std::function<RecordWindowData()>;

    explicit RecordWindowLoader(QObject *parent = nullptr);
    ~RecordWindowLoader() override;

    void request(Read read);
    // Waits for the read in flight and drops it and any waiting request: the GUI
    // thread calls it before it closes, copies or rebuilds the database.
    void stop();
    bool isLoading() const { return m_inFlight.valid(); }
    quint64 newestRequest() const { return m_request; }

Q_SIGNALS:
    void windowReady(const RecordWindowData &window);

private:
    void start(Read read);
    void finished(const RecordWindowData &window);

    std::future<void> m_inFlight;
    Read m_pending;
    quint64 m_request = 0;
    quint64 m_inFlightRequest = 0;
};
