#pragma once

// The design view's printing device as the project life cycle reaches it: the media
// mask made again and the laser mode set for the design's printer.

// The design view's device environment: media masks and the laser-engraving printer.
class DesignDeviceEnvironment
{
public:
    virtual ~DesignDeviceEnvironment() = default;
    virtual void ReCreateMask() = 0;
    virtual bool SetLaserMode() = 0;
};
