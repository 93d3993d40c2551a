#pragma once

// The laser module's set-up for a print engine that drives a laser printer: the
// program's calibration run (open the module, write the calibration file, reconnect).

#include "PrintEnginePorts.h"

class LaserModuleSetup : public LaserModulePort
{
public:
    // Runs on the GUI thread, which owns the global SDK table; a worker waits for it.
    void InitLaser60X(const QString &printerName) override;
    // What the last run returned (1 when the module was set up and reconnected).
    int lastResult() const { return m_lastResult; }

private:
    int m_lastResult = 0;
};
