#pragma once

// The print queue's process-wide state: the Print press counter behind the trace ids
// and where job status changes are shown. One object, with a reset for tests.

#include <QObject>
#include <QPointer>

#include <atomic>
#include <cstdint>
#include <mutex>

class JobStatusTarget;

class PrintQueueState
{
public:
    static PrintQueueState &instance();

    // A new trace id for one Print press: the process id in the high 32 bits, a
    // counter starting at 1 in the low 32 bits.
    uint64_t nextTraceId();

    // Status changes are posted to the target through guiContext's thread (the GUI
    // thread). Neither is owned; null for neither disconnects.
    void setStatusTarget(QObject *guiContext, JobStatusTarget *target);
    // The target and its context, read together.
    void statusTarget(QPointer<QObject> &guiContext, JobStatusTarget *&target) const;

    void resetForTests();

private:
    std::atomic<uint32_t> m_pressCount{0};
    mutable std::mutex m_mutex;
    QPointer<QObject> m_guiContext;
    JobStatusTarget *m_target = nullptr;
};
