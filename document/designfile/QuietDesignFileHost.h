#pragma once

// A design file host with no program around it: no view, main frame, printer driver or
// card database to ask or tell. Writing a design through it saves the design as a fresh
// one stands (background hidden, no remembered window, no magnetic settings added), and
// it shows or asks nothing, so the program can write designs of its own (the sample
// templates) and readers without a program can read them. Old printer blocks are left
// as they are unless a subclass converts them.

#include "DesignFileHost.h"

class QuietDesignFileHost : public DesignFileHost
{
public:
    void convertPrinterSetup(PrinterSetupConverter which, const QByteArray &oldData, DocDevMode &record) override;
    int verifyDriver(const QString &deviceName) override;
    void setDocDev(const DocDevMode &record) override;
    void applySdkConfig42(int drawTextOption) override;
    void setMagSettingsToDocDev(DocDevMode &record) override;
    void getMagSettingsFromDocDev(const DocDevMode &record) override;
    void updateTabForId() override;
    FrameWindowPlacement frameWindowPlacement() const override;
    void setFrameWindowPlacement(const FrameWindowPlacement &placement) override;
    int currentSide() const override;
    bool isBackgroundImageMode(int side) const override;
    void switchBackgroundModeOff() override;
    void sendViewCommand(int commandId) override;
    int backgroundVisible(int side) const override;
    void setBackgroundVisible(int side, int visible) override;
    void initialUpdate() override;
    QString takeStartupFileName() override;
    bool openProject(const QString &path) override;
};
