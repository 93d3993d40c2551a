// The print engine's laser set-up in the program: the calibration run on the laser
// printer, from the GUI thread and from a worker, which waits for the GUI thread.

#include "printqueue/LaserModuleSetup.h"

#include "printer/CDocDevManager.h"
#include "printer/LaserCalibration.h"

#include "foundation/Places.h"

#include "EngineFakes.h"
#include "SimProgramFolder.h"

#include <QCoreApplication>
#include <QFile>

#include <gtest/gtest.h>

TEST(LaserModuleSetupTest, CalibratesFromTheGuiThreadAndFromAWorker)
{
    SimProgramFolder folder("[L]\nPrinterName=Corvel VANTA-60 Laser 95\nModel=VANTA-60\nConnection=USB 0007\n");
    Places::setProgramFolderForTests(folder.path());
    g_docDevManager.reset();
    LaserModuleSetup setup;
    const QString device = QStringLiteral("Corvel VANTA-60 Laser 95  [Connection:(USB 0007)]");
    setup.InitLaser60X(device);
    EXPECT_EQ(setup.lastResult(), 1);
    EXPECT_TRUE(QFile::exists(LaserCalibration::calibrationFilePath()));

    // A worker's call runs on the GUI thread while that thread keeps its loop going.
    QFile::remove(LaserCalibration::calibrationFilePath());
    runOnThreadWithEventLoop([&] { setup.InitLaser60X(device); });
    EXPECT_EQ(setup.lastResult(), 1);
    EXPECT_TRUE(QFile::exists(LaserCalibration::calibrationFilePath()));
    g_docDevManager.reset();
    Places::setProgramFolderForTests({});
}
