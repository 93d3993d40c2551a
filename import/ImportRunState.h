#pragma once

// What the dialog's thread and the import worker share during a run: the cancel request
// (written by the dialog, read by the worker) and the progress in percent (written by
// the worker, read by the waiting loop). Everything else of a run is handed over only
// once the worker has ended.

#include <atomic>

class ImportRunState
{
public:
    void reset()
    {
        m_cancelRequested.store(0);
        m_progress.store(0);
    }
    void requestCancel() { m_cancelRequested.store(1); }
    bool cancelRequested() const { return m_cancelRequested.load() != 0; }
    void setProgress(int percent) { m_progress.store(percent < 0 ? 0 : percent > 100 ? 100 : percent); }
    int progress() const { return m_progress.load(); }

private:
    std::atomic<int> m_cancelRequested{0};
    std::atomic<int> m_progress{0};
};
