#pragma once

// The laser module's preparation for a print run and its calibration file
// ("plug/markcfg7" in the program folder, for an installed program in the user's own
// folder), on the global VantaComm60 table. The laser print mode flag is
// g_docDevManager's. GUI thread only.

#include "LaserRecords.h"

#include "simulators/printersdk/SdkTypes.h"

#include <QString>

namespace LaserCalibration {

// Opens the laser device (the last "Laser 95" of the list when the name is empty),
// writes the calibration file from the module and reconnects the module: 1 when the
// module was set up and reconnected; otherwise the laser print mode flag or 0.
int InitLaser60X(QString deviceName);
// Writes the calibration file from the records with the module's own setup version:
// 1 when written. Records not read from or written to the module are refused, as is a
// table without an open device.
int SaveLaser60XConfig(int version, const LaserPosition &position, const LaserGalvo &galvo);

// The file's path in the program folder (the user's own folder for an installed program).
QString calibrationFilePath();
// Writes the fifteen keys of section LMC_CFG in one piece: false (the file as it was)
// when the folder or file cannot be written.
bool writeCalibrationFile(const QString &path, int version, const LaserPosition &position, const LaserGalvo &galvo);

// The laser device as a DCL device in the global table's device handle; the device it
// displaces (the device without a printer) comes back when it is closed. The open's
// result, kept as the table's last result.
SdkResult openLaserDevice(const QString &deviceName);
// Closes the laser device; without one the last result becomes -1.
void closeLaserDevice();
bool laserDeviceOpen();

// Module access on the global table's open device; the result is kept as the table's
// last result (-1 without a device).
SdkResult readItem(int32_t item, int32_t *values, int32_t count);
SdkResult writeItem(int32_t item, int32_t *values, int32_t count);
// Reads a whole record; it counts as known when the read succeeded.
template<int N>
SdkResult readRecord(int32_t item, LaserRecord<N> &record)
{
    const SdkResult result = readItem(item, record.values.data(), N);
    record.known = result == 0;
    return result;
}

// The library from the program folder, unless one is loaded already: a loaded table
// is never bound again, so an open device stays valid. False when it cannot be loaded.
bool LoadVantaComm60();

// The SDK device name of the first (or last) list entry whose printer name holds
// "Laser 95"; empty when the list cannot be read or has none.
QString findLaserDevice(bool last);

} // namespace LaserCalibration
