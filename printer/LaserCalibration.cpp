/*
 * Prepares the laser module for printing and turns its position and galvo records into the
 * calibration file. Module access runs through the device handle of the global VantaComm60 table,
 * into which the laser device is swapped while it is open; s_displaced holds the handle to put
 * back. A print run disconnects the module, opens the device, reads the records, writes the file,
 * closes the device and connects again. The file must be written before the close, because the
 * setup version is read from the module once more at that point.
 */
#include "LaserCalibration.h"

#include "platform/win/UserFile.h"

#include "CDocDevManager.h"
#include "SdkDeviceText.h"
#include "SdkTables.h"

#include "foundation/Places.h"
#include "foundation/ProgramLog.h"
#include "platform/win/IniFile.h"
#include "platform/win/WinPrintf.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <memory>

namespace LaserCalibration {

namespace {

constexpr char16_t kEmpty[] = u"";

// The device the laser device displaced while it is open.
struct DisplacedDevice
{
    // Kept apart from the handle, since the displaced handle may itself be 0 when no device was
    // open before.
    bool laserOpen = false;
    SdkHandle handle = 0;
};
DisplacedDevice s_displaced;

// The module's own setup version: 1 or 2, or 0 when it cannot be read or is unknown.
int moduleVersion(QStringView tag)
{
    int32_t version = 0;
    if (readItem(LaserItems::Version, &version, 1) != 0)
        return 0;
    if (version < 2)
        version = 1;
    if (version != 1 && version != 2) {
        Utils::WriteLog(tag, u"Failed to get version => DCLCloseDevice()");
        // Callers may close again after this: a second closeLaserDevice finds nothing open and
        // merely sets the last result to -1.
        closeLaserDevice();
        g_docDevManager.m_laserPrintMode = false;
        return 0;
    }
    return version;
}

} // namespace

SdkResult openLaserDevice(const QString &deviceName)
{
    // Closing a laser device left open first keeps its handle from being saved as the displaced
    // one, which would lose the original device.
    closeLaserDevice();
    SdkHandle device = 0;
    const SdkResult result = g_vantaComm60.call(g_vantaComm60.m_pfnDCLOpenDevice, &device,
                                                reinterpret_cast<const char16_t *>(deviceName.utf16()), 1, 2);
    if (result == 0 && device) {
        s_displaced = {true, g_vantaComm60.m_hDevice};
        g_vantaComm60.m_hDevice = device;
    }
    // Success without a handle counts as a failure, so 0 means that the device really was swapped
    // in.
    return result == 0 && !device ? SdkResult(-1) : result;
}

void closeLaserDevice()
{
    if (!s_displaced.laserOpen) {
        g_vantaComm60.m_nLastResult = -1;
        return;
    }
    // The call works on the table's current handle, so it must come before the displaced one is
    // put back.
    g_vantaComm60.callDevice(g_vantaComm60.m_pfnDCLCloseDevice);
    g_vantaComm60.m_hDevice = s_displaced.handle;
    s_displaced = {};
}

bool laserDeviceOpen()
{
    return s_displaced.laserOpen;
}

SdkResult readItem(int32_t item, int32_t *values, int32_t count)
{
    return g_vantaComm60.callDevice(g_vantaComm60.m_pfnExGetDevParam2, LaserItems::Module, kEmpty, item, values, count);
}

SdkResult writeItem(int32_t item, int32_t *values, int32_t count)
{
    return g_vantaComm60.callDevice(g_vantaComm60.m_pfnExSetDevParam2, LaserItems::Module, kEmpty, item, values, count);
}

bool LoadVantaComm60()
{
    if (g_vantaComm60.isLoaded())
        return true;
    return g_vantaComm60.Load(SdkModule::programFolderPath(SdkTables::vantaComm60FileName())) == 1;
}

QString findLaserDevice(bool last)
{
    auto list = std::make_unique<SdkDeviceList>();
    if (g_vantaComm60.call(g_vantaComm60.m_pfnGetDeviceList, list.get()) != 0)
        return QString();
    QString found;
    for (int i = 0; i < SdkDeviceText::usableCount(*list); ++i) {
        const SdkDeviceEntry &entry = list->entries[i];
        // The set-up dialog looks at the printer names, the print run at the device names.
        const QString name = last ? SdkDeviceText::deviceName(entry) : SdkDeviceText::printerName(entry);
        if (!name.contains(u"Laser 95"))
            continue;
        // With matches at entries 1 and 4, the set-up dialog stops at 1, while the print run goes
        // on and ends with 4.
        found = SdkDeviceText::deviceName(entry);
        if (!last)
            break;
    }
    return found;
}

int InitLaser60X(QString deviceName)
{
    constexpr QStringView tag = u"CVantaDB::InitLaser60X";
    Utils::WriteLog(tag, u"Device Description - %s", deviceName);
    if (deviceName.isEmpty()) {
        // Cleared before the search, so that the result is 0 when the list holds no laser. A name
        // passed in leaves the flag as it was.
        g_docDevManager.m_laserPrintMode = false;
        Utils::WriteLog(tag, u"GetDeviceList()");
        deviceName = findLaserDevice(true);
    }
    if (!deviceName.contains(u"Laser 95"))
        return g_docDevManager.m_laserPrintMode ? 1 : 0;

    Utils::WriteLog(tag, u"LaserDisconnect() - %s", deviceName);
    // From this disconnect on, each way out makes a connect call, even when the device cannot be
    // opened.
    g_vantaComm60.call(g_vantaComm60.m_pfnLaserDisconnect);
    Utils::WriteLog(tag, u"DCLOpenDevice()");
    if (openLaserDevice(deviceName) == 0) {
        Utils::WriteLog(tag, u"DCLOpenDevice() OK");
        LaserPosition position;
        int32_t version = 0;
        const bool read = readRecord(LaserItems::Position, position) == 0 && readItem(LaserItems::Version, &version, 1) == 0;
        if (!read) {
            // Left as it was, the module would stay disconnected with its device open.
            closeLaserDevice();
            g_vantaComm60.call(g_vantaComm60.m_pfnLaserConnect);
            return 0;
        }
        if (version <= 1)
            version = 1;
        if (version != 1 && version != 2) {
            Utils::WriteLog(tag, u"Failed to get version => DCLCloseDevice()");
            closeLaserDevice();
            g_docDevManager.m_laserPrintMode = false;
            g_vantaComm60.call(g_vantaComm60.m_pfnLaserConnect);
            return 0;
        }
        LaserGalvo galvo;
        // A failed read needs no branch here: the record stays unknown, SaveLaser60XConfig refuses
        // it, the old file remains and the module is still reconnected.
        readRecord(LaserItems::Galvo, galvo);
        SaveLaser60XConfig(version, position, galvo);
        Utils::WriteLog(tag, u"DCLCloseDevice()");
        closeLaserDevice();
    }
    Utils::WriteLog(tag, u"LaserConnect()");
    if (g_vantaComm60.call(g_vantaComm60.m_pfnLaserConnect) == 0) {
        g_docDevManager.m_laserPrintMode = true;
        return 1;
    }
    return g_docDevManager.m_laserPrintMode ? 1 : 0;
}

int SaveLaser60XConfig(int version, const LaserPosition &position, const LaserGalvo &galvo)
{
    constexpr QStringView tag = u"CVantaDB::SaveLaser60XConfig";
    (void)version; // the module's own version counts
    // Unknown records may hold nothing but their initial zeros, which would otherwise replace a
    // good calibration.
    if (!position.known || !galvo.known || !g_vantaComm60.m_hDevice) {
        Utils::WriteLog(tag, u"no records read from the module: the calibration file is not written");
        return 0;
    }
    const int moduleSetup = moduleVersion(tag);
    if (moduleSetup == 0)
        return 0;
    if (!writeCalibrationFile(calibrationFilePath(), moduleSetup, position, galvo)) {
        Utils::WriteLogForced(tag, u"the calibration file %s could not be written", calibrationFilePath());
        return 0;
    }
    return 1;
}

QString calibrationFilePath()
{
    return QDir(Places::userProgramFolder()).filePath(QStringLiteral("plug/markcfg7"));
}

bool writeCalibrationFile(const QString &path, int version, const LaserPosition &position, const LaserGalvo &galvo)
{
    // Size and angle follow the setup version, offsets do not. A stored size of 115 gives 115 at
    // version 1 and 11.5 at version 2; a stored offset of 15 gives 1.5 at both.
    const double plainScale = version >= 2 ? 10.0 : 1.0;
    const auto real = [](double value) { return winFormat(u"%e", value); };
    const auto factor = [&](int i) { return real(galvo[i] / 10000.0); };
    const auto flag = [&](int i) { return winFormat(u"%d", galvo[i]); };
    // Slot 0 goes to GALVOX, slots 1 to 5 to the keys ending in 0 and slots 6 to 10 to those
    // ending in 1. A factor of 10500 is written as 1.05.
    const std::pair<const char16_t *, QString> keys[] = {
        {u"FIELDSIZE", real(position[0] / plainScale)},
        {u"FIELDOFFSETX", real(position[1] / 10.0)},
        {u"FIELDOFFSETY", real(position[2] / 10.0)},
        {u"FIELDANGLE", real(position[3] / plainScale)},
        {u"GALVOX", flag(0)},
        {u"GALVONEGATE0", flag(1)},
        {u"GALVOASPECT0", factor(2)},
        {u"GALVODISTOR0", factor(3)},
        {u"GALVOHORVER0", factor(4)},
        {u"GALVOTRAPEDISTOR0", factor(5)},
        {u"GALVONEGATE1", flag(6)},
        {u"GALVOASPECT1", factor(7)},
        {u"GALVODISTOR1", factor(8)},
        {u"GALVOHORVER1", factor(9)},
        {u"GALVOTRAPEDISTOR1", factor(10)},
    };

    // The keys go into a private copy first; the file is replaced only when all of them
    // were written. It is the user's own file (in their program folder): a link there
    // is followed.
    const QFileInfo target(path);
    if (!QDir().mkpath(target.absolutePath()) || !QFileInfo(target.absolutePath()).isDir())
        return false;
    QTemporaryDir work;
    if (!work.isValid())
        return false;
    const QString copy = work.filePath(QStringLiteral("markcfg7"));
    // Starting from the existing file lays the new keys over its present content. Without one, the
    // copy starts from nothing.
    if (target.exists() && !QFile::copy(path, copy))
        return false;
    IniFile ini(copy);
    for (const auto &[key, value] : keys) {
        if (!ini.writeString(QStringLiteral("LMC_CFG"), QString::fromUtf16(key), value))
            return false;
    }
    // The finished copy is read back whole before the target is touched. The temporary folder goes
    // away with its object on every return.
    QFile written(copy);
    if (!written.open(QIODevice::ReadOnly))
        return false;
    return UserFile::replace(path, written.readAll());
}

} // namespace LaserCalibration
