#pragma once

// The design file's host as the design workspace wires it: the workspace hands it the
// view's background state and the life cycle that opens projects. The shell implements
// it.

#include "document/designfile/DesignFileHost.h"

class ProjectLifeCycle;

// The design view's background state, as the design file reads and writes it.
class DesignViewHostPort
{
public:
    virtual ~DesignViewHostPort() = default;
    virtual int currentSide() const = 0;
    virtual bool isBackgroundImageMode(int side) const = 0;
    virtual void switchBackgroundModeOff() = 0;
    virtual void sendViewCommand(int commandId) = 0;
    virtual int backgroundVisible(int side) const = 0;
    virtual void setBackgroundVisible(int side, int visible) = 0;
    virtual void initialUpdate() = 0;
};

class DesignFileHosting : public DesignFileHost
{
public:
    virtual void setDesignView(DesignViewHostPort *view) = 0;
    virtual void setProjects(ProjectLifeCycle *projects) = 0;
};
