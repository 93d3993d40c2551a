/*
 * Forwards device requests to the workspace's view and model, looked up at each call.
 */
#include "ViewDeviceEnvironment.h"

#include "CDView.h"
#include "DesignWorkspace.h"

#include "view/printing/LaserModeCommand.h"

void ViewDeviceEnvironment::ReCreateMask()
{
    m_workspace.view().ReCreateMask();
}

bool ViewDeviceEnvironment::SetLaserMode()
{
    // The result is true whatever the command does.
    LaserModeCommand::SetLaserMode(m_workspace.model());
    return true;
}
