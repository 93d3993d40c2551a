#include "ViewDeviceEnvironment.h"

#include "CDView.h"
#include "DesignWorkspace.h"

#include "view/LaserModeCommand.h"

void ViewDeviceEnvironment::ReCreateMask()
{
    m_workspace.view().ReCreateMask();
}

bool ViewDeviceEnvironment::SetLaserMode()
{
    return LaserModeCommand::SetLaserMode(m_workspace.model()) == 1;
}
