#pragma once

// The design view's immediate magnetic encoding: the design's four tracks go into the
// magnetic part of the printer driver's settings and an empty one-page document is
// printed with them, so that the printer encodes a card. Printing goes through a port:
// the program's is a print job of the simulated card printers' driver.

#include <QByteArray>
#include <QString>

class DesignState;
struct MagneticDriverSettings;

class MagneticPrintPort
{
public:
    virtual ~MagneticPrintPort() = default;
    // Prints one empty page with the DEVMODE as a document of that name; false when the
    // document could not be started or finished.
    virtual bool printEmptyDocument(const QString &printerName, const QByteArray &devMode,
                                    const QString &documentName) = 0;
};

// The one empty page as a card print job of the spooler.
class CardJobMagneticPrint : public MagneticPrintPort
{
public:
    bool printEmptyDocument(const QString &printerName, const QByteArray &devMode,
                            const QString &documentName) override;
};

namespace MagEncodingCommand {

constexpr int CommandId = 1149;
inline const QString DocumentName = QStringLiteral("Vanta Magnetic Document");

// The design's magnetic settings as the driver takes them (tracks ISO 1, 2, 3, JIS).
MagneticDriverSettings settingsOf(DesignState &design);
// Runs the command: a printer that is not the maker's or has no settings is reported
// and nothing printed; a print that cannot be started or finished is reported too
// (without a port nothing can be printed). Returns whether the document was printed.
bool OnMagEncoding(DesignState &design, MagneticPrintPort *port);

} // namespace MagEncodingCommand
