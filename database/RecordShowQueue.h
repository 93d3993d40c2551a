#pragma once

// Shows of records whose photos take long, run one at a time on a worker of their own.
// A show asked for while one runs waits, and a newer one takes its place, so the
// records a burst of keys passes over are never read; the running show is told it is
// superseded and stops where it can. What a show made reaches the GUI thread only when
// no newer show was asked for meanwhile. GUI thread only, apart from the work itself.

#include <QObject>
#include <QThreadPool>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

class RecordShowQueue : public QObject
{
public:
    // What the GUI thread does with a show's result; empty when there is nothing to do.
    using Result = std::function<void()>;
    // Runs on the worker; `superseded` turns true once a newer show is asked for.
    using Work = std::function<Result(const std::atomic<bool> &superseded)>;

    explicit RecordShowQueue(QObject *parent = nullptr);
    ~RecordShowQueue() override;

    void request(Work work);
    // Drops the waiting show and waits for the running one (the GUI thread serving its
    // events meanwhile), whose result is dropped: for work on the same things that must
    // not run beside it.
    void settle();
    // Drops the waiting show, tells the running one to stop and waits for its end without
    // serving events, its result dropped: before the program lets go of what shows use.
    void stop();
    bool idle() const { return !m_running; }

private:
    void start(Work work);
    void finished(quint64 show);

    QThreadPool m_pool;
    std::optional<Work> m_waiting;
    std::shared_ptr<std::atomic<bool>> m_superseded;
    quint64 m_asked = 0;   // shows asked for so far
    quint64 m_running = 0; // the show on the worker (its number), 0 when none
    // The worker's end as the waits see it: the queued hand-over may come later.
    std::mutex m_mutex;
    std::condition_variable m_ended;
    bool m_working = false;
    std::map<quint64, Result> m_results; // what each ended show made, until the window takes it
};
