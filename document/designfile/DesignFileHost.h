#pragma once

// What the design file and the document ask of the program around the card document:
// printer control (old printer-block conversions, the device manager, the driver
// check, the draw text switch), the card database's magnetic settings, the main
// frame's tab texts and remembered window, and the design view's background state.
// The program gives its implementation (QuietDesignFileHost where no program is around).

#include "platform/win/WinTypes.h"

#include <QByteArray>
#include <QString>

class DocDevMode;

// The conversions of printer blocks stored by older versions of the file.
enum class PrinterSetupConverter {
    Build15,
    Build16,
    Build17,
    Build18,
    Build19,
    Build20,
    Build20Ext,
    Build24,
    Build26,
    Build27,
    Build28,
    Build29,
    Build30,
    DriverVanta, // a whole driver DEVMODE of files before 1.0.15
};

struct FrameWindowPlacement {
    RECT rect{};
    int state = 0;
    friend bool operator==(const FrameWindowPlacement &, const FrameWindowPlacement &) = default;
};

class DesignFileHost
{
public:
    virtual ~DesignFileHost();

    // Printer control. Fills the record's private block from an old file's data (for
    // the build conversions the bytes after the 220-byte public part, for DriverVanta
    // the driver block at byte 784). The data may be shorter than a conversion reads:
    // what is missing counts as 0.
    virtual void convertPrinterSetup(PrinterSetupConverter which, const QByteArray &oldData, DocDevMode &record) = 0;
    // The device type the driver reports for a printer name (6 for a VANTA-60).
    virtual int verifyDriver(const QString &deviceName) = 0;
    // The device manager takes a copy of the design's printer settings record.
    virtual void setDocDev(const DocDevMode &record) = 0;
    // Keeps the draw text option and hands it to the printer SDK.
    virtual void applySdkConfig42(int drawTextOption) = 0;

    // The card database's magnetic settings, into and out of the record.
    virtual void setMagSettingsToDocDev(DocDevMode &record) = 0;
    virtual void getMagSettingsFromDocDev(const DocDevMode &record) = 0;

    // The main frame.
    virtual void updateTabForId() = 0;
    virtual FrameWindowPlacement frameWindowPlacement() const = 0;
    virtual void setFrameWindowPlacement(const FrameWindowPlacement &placement) = 0;

    // The design view.
    virtual int currentSide() const = 0;
    virtual bool isBackgroundImageMode(int side) const = 0;
    // Leaves background-image mode on all four sides.
    virtual void switchBackgroundModeOff() = 0;
    // Sends a command to the view (the background-image toggle leaves the mode).
    virtual void sendViewCommand(int commandId) = 0;
    virtual int backgroundVisible(int side) const = 0;
    virtual void setBackgroundVisible(int side, int visible) = 0;
    // The view's initial update after a design was opened.
    virtual void initialUpdate() = 0;

    // The file name given on the command line at start-up, until it is used.
    virtual QString takeStartupFileName() = 0;
    // Opens a project or design file through the main frame; false when it failed.
    virtual bool openProject(const QString &path) = 0;
};
