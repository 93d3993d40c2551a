#pragma once

// Recording fakes of the print engine's ports.

#include "printqueue/PrintEnginePorts.h"
#include "printqueue/PrintProcess.h"

#include <QEventLoop>
#include <QList>
#include <QStringList>
#include <QTimer>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

// Runs work on a thread of its own while this thread's event loop keeps going, for work
// that waits for the GUI thread; returns once work has ended.
inline void runOnThreadWithEventLoop(const std::function<void()> &work)
{
    std::atomic<bool> done{false};
    std::thread thread([&] {
        work();
        done = true;
    });
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done)
            loop.quit();
    });
    poll.start(1);
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    thread.join();
}

class RecordingManager : public PrintManagerPort
{
public:
    void hello(int32_t pid, PrintProcess *) override { hellos.append(pid); }
    void printResult(const ProtocolRecords::PrintResult &result, PrintJobRef job) override
    {
        {
            std::lock_guard lock(m_mutex);
            results.append(result);
            resultRecords.append(job ? job->recordIndex() : -1);
        }
        if (onResult)
            onResult(result, job);
    }
    void addItem(int64_t recordIndex, int32_t row, const QString &fieldName, const QString &value) override
    {
        {
            std::lock_guard lock(m_mutex);
            items.append(QStringLiteral("%1/%2/%3=%4").arg(recordIndex).arg(row).arg(fieldName, value));
        }
        if (onItem)
            onItem();
    }
    void endWait() override { ++endWaits; }
    void terminate(int32_t pid, int32_t stat) override { terminations.append({pid, stat}); }
    QList<std::pair<int32_t, int32_t>> terminations;

    QList<int32_t> hellos;
    QList<ProtocolRecords::PrintResult> results;
    // The INDEX_ of the record each result's job prints (-1 without a job).
    QList<int64_t> resultRecords;
    // Handles each result as it arrives, as the print manager's result queue does.
    std::function<void(const ProtocolRecords::PrintResult &, const PrintJobRef &)> onResult;
    QStringList items;
    // Called as each value arrives, on the sending thread.
    std::function<void()> onItem;
    std::atomic<int> endWaits{0};

private:
    std::mutex m_mutex;
};

class RecordingWindow : public PrintWindowPort
{
public:
    void fieldInfoRead() override { ++fieldInfoCount; }
    void fieldDataArrived(const ProtocolRecords::FieldData &row) override { rows.append(row); }
    void ClearQueue() override
    {
        ++clears;
        if (engine) {
            const std::vector<PrintJobRef> removed = engine->removeJobs([](VantaPrintJob &job) {
                const int32_t status = job.status();
                return status == int32_t(PrintJobStatus::READY) || status == int32_t(PrintJobStatus::SPOOL) ||
                       status == int32_t(PrintJobStatus::PRINTING);
            });
        }
    }
    std::recursive_mutex &windowLock() override { return lock; }

    PrintProcess *engine = nullptr;
    int fieldInfoCount = 0;
    int clears = 0;
    QList<ProtocolRecords::FieldData> rows;
    std::recursive_mutex lock;
};

class RecordingLaser : public LaserModulePort
{
public:
    void InitLaser60X(const QString &printerName) override { printers.append(printerName); }
    QStringList printers;
};
