#pragma once

// The operator's work beside another program that keeps the same disk busy, as a backup
// or a scan does on an office PC: a process that writes a large file and syncs it, over
// and over, and a wait whose checks are no work of the window's.

#include <QElapsedTimer>
#include <QProcess>
#include <QString>
#include <QTest>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

// Writes 256 MB to the file and syncs it, over and over, until it goes.
class DiskWriter
{
public:
    explicit DiskWriter(const QString &file)
    {
        m_process.start(QStringLiteral("/bin/sh"),
                        {QStringLiteral("-c"),
                         QStringLiteral("while :; do dd if=/dev/zero of='%1' bs=1M count=256 conv=fdatasync "
                                        "status=none; done")
                             .arg(file)});
        m_process.waitForStarted();
    }
    ~DiskWriter()
    {
        m_process.kill();
        m_process.waitForFinished();
    }
    bool running() const { return m_process.state() == QProcess::Running; }

private:
    QProcess m_process;
};

// Turns the window's event loop until done() holds, at most timeoutMs; done() is asked
// on a thread of its own every 100 ms, so that none of its reads is the window's.
inline bool waitOffGuiThread(const std::function<bool()> &done, int timeoutMs)
{
    std::atomic<bool> holds{false};
    std::atomic<bool> stop{false};
    std::thread asker([&] {
        while (!stop.load()) {
            if (done()) {
                holds = true;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    QElapsedTimer waited;
    waited.start();
    while (!holds.load() && waited.elapsed() < timeoutMs)
        QTest::qWait(20);
    stop = true;
    asker.join();
    return holds.load();
}
