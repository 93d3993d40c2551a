#pragma once

// The sequences of the modular VANTA60 family (device type 6, and 7 with the laser
// module) through the VantaComm60 library: module discovery, the card hopper device,
// the preemption that shares the printer with other programs, the card feed and the
// laser flip.

#include "PrinterSequences.h"

class Vanta60Sequences : public PrinterSequences
{
public:
    explicit Vanta60Sequences(PrintEngineDevice &device) : PrinterSequences(device) {}

    SdkResult loadStatus() override;
    SdkResult stateOK(bool isPrinting) override;
    SdkResult readyPrinter() override;
    void releasePrinter() override;
    SdkResult resetProcess() override;
    // The card feed: from the hopper device when open, into the printer module.
    SdkResult cardIn() override;
    SdkResult waitStartPrinting() override;
    SdkResult waitPrinting() override;
    SdkResult waitStartedOrDone() override;
    bool hasFlipUnit() override;

    SdkResult loadStatus(int module);
    SdkResult loadModules();
    SdkResult acquirePreemption();
    // False when the release failed: the device then stays open.
    bool releasePreemption();
    SdkResult flipLaserToTop();

    // The module the state check, the waits and the settings read address.
    int statusModule() const { return statusModule(m_device.deviceType); }
    static int statusModule(int deviceType) { return deviceType == 6 ? 0x40 : 0x62; }

private:
    SdkResult readSettings(QByteArray &record);
    SdkResult openDevice(VantaComm60Table &table, const QString &name);
};
