/*
 * Takes a new printer settings record and derives the shared printer state from it. SetDocDev
 * stores the record first, then asks the driver which model it is, sets the card page size from
 * that and the orientation, and last updates the document device type through a CDevChasm. The
 * draw text option takes a separate path, through ApplySdkConfig42 to both SDK tables. The state
 * lives in one global object.
 */
#include "CDocDevManager.h"

#include "CDevChasm.h"
#include "SdkTables.h"

#include "foundation/ProgramLog.h"
#include "platform/win/DevModeW.h"

#include <memory>

CDocDevManager g_docDevManager;

namespace {

constexpr int kVanta71 = 8;
constexpr int kVanta60 = 6;
constexpr int kVanta60Laser = 7;
constexpr int kConfigDrawText = 42;

} // namespace

// This also clears m_record without deleting the record it pointed to, so a document has to be
// bound again afterwards.
void CDocDevManager::reset()
{
    *this = CDocDevManager();
}

void CDocDevManager::SetDocDev(DocDevMode record)
{
    constexpr QStringView tag = u"CDocDevManager::SetDocDev";
    if (m_record)
        *m_record = record;
    m_globalDocDevMode = record;

    const QString deviceName = record.deviceName();
    Utils::WriteLog(tag, u"[DOC] dmDeviceName : %s", deviceName);
    Utils::WriteLog(tag, u"[DOC] dmOrientation : %d", int16_t(record.u16(offsetof(DEVMODEW, dmOrientation))));
    Utils::WriteLog(tag, u"[DOC] dwPC1_Use : %d", record.pc1Use());
    Utils::WriteLog(tag, u"[DOC] dwPC1_Side : %d", record.pc1Side());
    Utils::WriteLog(tag, u"[DOC] dwPC1_Ribbon : %d", record.pc1Ribbon());
    Utils::WriteLog(tag, u"[DOC] dwPC2_Use : %d", record.pc2Use());
    Utils::WriteLog(tag, u"[DOC] dwPC2_Side : %d", record.pc2Side());
    Utils::WriteLog(tag, u"[DOC] dwPC2_Ribbon : %d", record.pc2Ribbon());
    Utils::WriteLog(tag, u"[DOC] dmPrintQuality : %d", int16_t(record.u16(offsetof(DEVMODEW, dmPrintQuality))));
    Utils::WriteLog(tag, u"[DOC] dmYResolution : %d", int16_t(record.u16(offsetof(DEVMODEW, dmYResolution))));
    Utils::WriteLog(tag, u"[DOC] dwASResolution : %d", record.i32(DocDevMode::PublicSize + 24936));

    // "Name (2)": the name before the blank in front of the first "(". A name that
    // starts with "(" leaves nothing to identify.
    QString name = deviceName;
    if (const qsizetype bracket = name.indexOf(u'('); bracket >= 0)
        name.truncate(std::max<qsizetype>(bracket - 1, 0));
    // An empty name skips the driver query and counts as not being a VANTA-71.
    is71Size = !name.isEmpty() && CDevChasm::VerifyDriver(name) == kVanta71;
    Utils::WriteLog(tag, u"[DOC] is71Size = %d", int(is71Size));

    // The size is assigned afresh on each call, so the swap below never acts on an earlier swap.
    // Portrait gives 636 x 1012, or 664 x 1040 for the VANTA-71.
    m_cardPageSize = is71Size ? SIZE{1040, 664} : SIZE{1012, 636};
    if (int16_t(m_globalDocDevMode.u16(offsetof(DEVMODEW, dmOrientation))) == DevModeOrientation::Portrait &&
        m_cardPageSize.cx > m_cardPageSize.cy)
        std::swap(m_cardPageSize.cx, m_cardPageSize.cy);
    Utils::WriteLog(tag, u"[DOC] szPaper.cx = %d", m_cardPageSize.cx);
    Utils::WriteLog(tag, u"[DOC] szPaper.cy = %d", m_cardPageSize.cy);
    Utils::WriteLog(tag, u"[DOC] DeviceName = %s", name);

    std::unique_ptr<CDevChasm> chasm;
    // If no CDevChasm can be made, m_documentDeviceType keeps its previous value.
    if (CDevChasm::Create(chasm, record)) {
        CDevChasm::SetDocDevMode(*chasm, record);
        int deviceType = chasm->deviceType();
        // The driver's answer does not tell the laser model apart, so type 6 becomes 7 only
        // through m_laserPrintMode.
        if (deviceType == kVanta60 && m_laserPrintMode)
            deviceType = kVanta60Laser;
        m_documentDeviceType = deviceType;
        Utils::WriteLog(tag, u"[DOC] DeviceType = %d", deviceType);
    }
}

void ApplySdkConfig42(int drawTextOption)
{
    // The option is stored before the device calls, and their results are not examined, so it is
    // kept even when no device is open.
    g_docDevManager.m_drawTextOption = drawTextOption;
    g_vantaComm2.callDevice(g_vantaComm2.m_pfnExSetConfig, kConfigDrawText, drawTextOption);
    g_vantaComm60.callDevice(g_vantaComm60.m_pfnExSetConfig, kConfigDrawText, drawTextOption);
}
