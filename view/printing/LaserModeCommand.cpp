#include "LaserModeCommand.h"

#include "view/DesignViewModel.h"

#include "document/DesignState.h"
#include "printer/CDocDevManager.h"
#include "printer/LaserCalibration.h"
#include "printer/SdkDeviceText.h"
#include "printer/SdkTables.h"
#include "printer/settings/PrinterSettingsDefaults.h"

#include <memory>

namespace LaserModeCommand {

namespace {

bool laserDeviceListed()
{
    // The one binding of the program folder's library: a loaded table is never bound
    // again, so a device open on it stays valid.
    if (!LaserCalibration::LoadVantaComm60() || !g_vantaComm60.m_pfnGetDeviceList)
        return false;
    auto list = std::make_unique<SdkDeviceList>();
    g_vantaComm60.call(g_vantaComm60.m_pfnGetDeviceList, list.get());
    for (int i = 0; i < SdkDeviceText::usableCount(*list); ++i) {
        if (SdkDeviceText::deviceName(list->entries[i]).contains(u"Laser"))
            return true;
    }
    return false;
}

void applyRecord(DesignState &state, const DocDevMode &record)
{
    state.DocDevModeRecord = record;
    g_docDevManager.SetDocDev(record);
}

} // namespace

bool run(DesignViewModel &model)
{
    if (!laserDeviceListed())
        return false;
    SetLaserMode(model);
    return true;
}

void SetLaserMode(DesignViewModel &model)
{
    DesignState &state = model.state();
    DocDevMode copy = state.DocDevModeRecord;
    ResetDocDevModeVanta60(copy);
    applyRecord(state, copy);
    // The design's flag and the device manager's, which makes a VANTA-60 the VANTA-60X.
    state.LaserDesignFlag = 1;
    g_docDevManager.m_laserPrintMode = true;

    copy = state.DocDevModeRecord;
    copy.setI32(DocDevMode::PC2Use, 1);
    copy.setI32(DocDevMode::PC2Side, 2);
    copy.setI32(DocDevMode::PC2Ribbon, 4);
    const int frontPage = copy.pc1Use() == 1 ? 1 : 0;
    state.SideInUse = {frontPage, frontPage, 1, 1};
    for (int side : {2, 3}) {
        state.PanelAllowed[std::size_t(side)] = {0, 1, 0, 0};
        model.SidePanelMask[std::size_t(side)] = 2;
        model.BackgroundShown[std::size_t(side)] = 0;
    }
    model.SetModifiedFlag();
    applyRecord(state, copy);
}

} // namespace LaserModeCommand
