#include "LaserModuleSetup.h"

#include "printer/LaserCalibration.h"

#include <QCoreApplication>
#include <QThread>

#include <atomic>

void LaserModuleSetup::InitLaser60X(const QString &printerName)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread()) {
        m_lastResult = LaserCalibration::InitLaser60X(printerName);
        return;
    }
    // Qt queues the call and waits for it under locks a ThreadSanitizer build cannot see;
    // the atomic shows the order both ways: the name to the GUI thread, the result back.
    std::atomic<int> handOver;
    handOver.store(0, std::memory_order_release);
    QMetaObject::invokeMethod(
        app,
        [&handOver, &printerName] {
            handOver.load(std::memory_order_acquire);
            handOver.store(LaserCalibration::InitLaser60X(printerName), std::memory_order_release);
        },
        Qt::BlockingQueuedConnection);
    m_lastResult = handOver.load(std::memory_order_acquire);
}
