#pragma once

// The printer pieces the design view's initial update needs: finding the design's
// printer (lists, name matching, the driver check), and the driver's settings with the
// device manager that applies a design's printer settings record. The printer control
// part of the program implements them; tests use a scripted fake. Also the checks and
// error boxes every printer choice of the design goes through.

#include "document/CardRenderer.h"
#include "document/DocDevMode.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>
#include <span>

class DesignPrinterLookup
{
public:
    virtual ~DesignPrinterLookup();

    virtual QStringList localPrinters() = 0;
    virtual QStringList networkPrinters() = 0;
    // True when an installed printer of the maker begins with name; name then becomes
    // that printer's full name.
    virtual bool findPrinterSimilarLonger(QString &name) = 0;
    // The best installed printer of the maker; empty when there is none.
    virtual QString findInstalledPrinter() = 0;
    // The maker's DeviceType the printer's driver answers; 0 when it does not.
    virtual int verifyDriverByName(const QString &name) = 0;
};

class DesignDriverSettings
{
public:
    virtual ~DesignDriverSettings();

    // The driver's settings of the printer as a record; none when they cannot be made.
    virtual std::optional<DocDevMode> driverSettings(const QString &name) = 0;
    // Edits the driver's family settings block before the driver is read back.
    using BlockEdit = std::function<void(int deviceType, std::span<std::uint8_t> block)>;
    // Pushes the record into the printer's driver, lets edit change the family's block
    // and reads the driver back; none when the driver did not take it.
    virtual std::optional<DocDevMode> pushToDriver(const QString &name, const DocDevMode &record,
                                    const BlockEdit &edit = {}) = 0;
    // The device type the printer SDK knows the printer by; 0 when it does not know it.
    virtual int sdkDeviceType(const QString &name) = 0;
    // True when more than one printing module is attached to the printer; false also
    // when its modules cannot be read.
    virtual bool hasMultipleModules(const QString &name) = 0;
    // The device manager applies the record (card size, device type of the design).
    virtual void setDocDev(const DocDevMode &record, int deviceType) = 0;
};

// The view's part of the printer settings (the page set-up without a printer, the
// device resolution and the media masks); built by the print and printer-setting part.
class DeviceEnvironment
{
public:
    virtual ~DeviceEnvironment();

    // Default page settings for a design whose printer cannot be used.
    virtual void initPage(DocDevMode &record) = 0;
    virtual void matchDeviceEnvironment(const QString &printerName, const DocDevMode &record) = 0;
    // The media masks of a side from the design's settings; null images where a side
    // has none.
    virtual CardRenderer::MediaMasks mediaMasks(int side) = 0;
};

namespace DesignPrinters {

// "[printer]" and message M0138 in an error box.
void ShowPrinterSettingError(const QString &printerName);
// Text 2288 (the printer is not one of the maker's) with the printer's name.
void ShowNotOurPrinter(const QString &printerName);

// One of the maker's printers: its device type and its driver's settings.
struct DriverPrinter
{
    int deviceType = 0;
    DocDevMode settings;
};
// The printer's device type, then its driver's settings; none when the printer is not
// one of the maker's or its settings cannot be read, after the error box that says so.
std::optional<DriverPrinter> VerifiedDriverSettings(const QString &printerName, DesignDriverSettings &driver);

} // namespace DesignPrinters
