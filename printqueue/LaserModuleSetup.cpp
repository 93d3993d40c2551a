#include "LaserModuleSetup.h"

#include "printer/LaserCalibration.h"

#include <QCoreApplication>
#include <QThread>

void LaserModuleSetup::InitLaser60X(const QString &printerName)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread()) {
        m_lastResult = LaserCalibration::InitLaser60X(printerName);
        return;
    }
    int result = 0;
    QMetaObject::invokeMethod(app, [&result, &printerName] { result = LaserCalibration::InitLaser60X(printerName); },
                              Qt::BlockingQueuedConnection);
    m_lastResult = result;
}
