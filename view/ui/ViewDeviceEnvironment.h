#pragma once

// What the project life cycle asks of the design view's device environment: the media
// masks renewed after a project opens, and a laser design switched to the laser module.

#include "view/DesignDeviceEnvironment.h"

class DesignWorkspace;

class ViewDeviceEnvironment : public DesignDeviceEnvironment
{
public:
    explicit ViewDeviceEnvironment(DesignWorkspace &workspace) : m_workspace(workspace) {}

    void ReCreateMask() override;
    bool SetLaserMode() override;

private:
    DesignWorkspace &m_workspace;
};
