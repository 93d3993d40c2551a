#pragma once

// One copy of a printer driver's DEVMODE with the model it belongs to, for one exchange
// between the design's printer settings record and the driver: made from the driver's
// current DEVMODE (Create) or from a print dialog's (CreateFromGlobal), converted to
// and from the record, and written into a print dialog's DEVMODE (CopyToGlobal). The
// family's settings block is the copy's last bytes. Also the identification of the
// maker's printers through their drivers' private escape.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>
#include <span>

class DocDevMode;

class CDevChasm
{
public:
    // The driver's current DEVMODE for the record's printer: false (out untouched) when
    // out is set already, the record names no printer, the printer is not one of the
    // maker's, or the driver's DEVMODE fails the size checks.
    static bool Create(std::unique_ptr<CDevChasm> &out, const DocDevMode &record);
    // A copy of a print dialog's DEVMODE; the printer is named by printerName when that
    // has 32 or more characters, else by the DEVMODE's own name.
    static bool CreateFromGlobal(const QString &printerName, std::unique_ptr<CDevChasm> &out,
                                 const QByteArray &devMode);
    // Writes the public part and the settings block into a print dialog's DEVMODE.
    static bool CopyToGlobal(const CDevChasm &chasm, QByteArray &devMode);
    // Record to driver: the public part, then the record's private part into the block.
    static void SetDocDevMode(CDevChasm &chasm, const DocDevMode &record);
    // Driver to record: the public part, then the block into the record's private part.
    static void GetDocDevMode(const CDevChasm &chasm, DocDevMode &record);

    // The settings block of a device type's family (12,432 for values outside 1 to 11).
    static int blockSize(int deviceType);

    int deviceType() const { return m_deviceType; }
    // The DEVMODE size plus the 16 bytes of the original's header.
    int totalSize() const { return int(m_devMode.size()) + 16; }
    const QByteArray &devMode() const { return m_devMode; }
    std::span<const std::uint8_t> driverBlock() const;
    // The block to write fields into before the DEVMODE goes to a print job.
    std::span<std::uint8_t> writableDriverBlock();

    // 4, 5, 6, 8 or 10 when the printer's driver answers the challenge as one of those
    // models does; 0 for every other printer (one trace line says why).
    static int VerifyDriver(const QString &printerName);
    // The same for a name the DEVMODE may have cut: a name of 32 or more characters is
    // first completed through the installed printers.
    static int VerifyDriverByName(const QString &printerName);

private:
    CDevChasm(int deviceType, QByteArray devMode) : m_deviceType(deviceType), m_devMode(std::move(devMode)) {}

    int m_deviceType;
    QByteArray m_devMode;
};
