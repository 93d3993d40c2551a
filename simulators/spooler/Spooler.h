#pragma once

// The print spooler as the program sees it: the installed printers (the simulated card
// printers of the device file the SDK libraries read, and foreign printers such as the
// system's CUPS queues), their level-2 information, the driver keys, each printer's
// DEVMODE (DocumentProperties: size, current copy, write-back) kept per printer in a
// folder of its own, and information contexts that take the drivers' escapes.
//
// One process-wide instance; tests configure it with files of their own. Safe to call
// from any thread. Failures leave a code as the calling thread's last error.

#include "SpoolerTypes.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <mutex>
#include <optional>

// One printer the spooler knows.
struct SpoolerPrinter
{
    enum class DriverKey { Installed, NoInfPath, Missing };
    enum class Escape { Right, Wrong, None };

    QString name;
    QString port;
    QString driverName;
    uint32_t attributes = PrinterAttribute::Local;
    bool network = false;          // a connection, not a local printer
    int deviceType = 0;            // the model's device type; 0 for another maker's printer
    int familyBlockSize = 0;       // the driver's settings block; 0: no private data
    DriverKey driverKey = DriverKey::Missing;
    QString infPath;               // the driver key's "InfPath"; empty: the default folder's
    Escape escape = Escape::None;
    QString storeName;             // file name of the stored DEVMODE; empty: kept in memory
};

// Makes the first DEVMODE of a printer (the driver's defaults); the size must be the
// printer's DEVMODE size.
using DevModeSeeder = std::function<QByteArray(const SpoolerPrinter &printer, int size)>;

struct DriverKeyValue
{
    bool keyFound = false;
    std::optional<QString> infPath; // nullopt: the value is missing
};

class Spooler
{
public:
    struct Config
    {
        QString deviceFile;   // the simulated printers' device file
        QString storeFolder;  // where each printer's DEVMODE is kept, unless the device file names a store
        QString driverFolder; // the simulated drivers' folder (the SDK libraries lie there)
    };

    static Spooler &instance();
    // The program's places: PrinterSim.ini and the drivers in the program folder, the
    // DEVMODEs in the user's data folder.
    static Config defaultConfig();

    // Reads the printers again on next use.
    void configure(const Config &config);
    void reset() { configure(defaultConfig()); }
    // The simulated printers' device file in use.
    QString deviceFile();
    // Printers of other makers, listed after the simulated ones as local printers.
    void setForeignPrinters(const QList<SpoolerPrinter> &printers);
    void setDevModeSeeder(DevModeSeeder seeder);
    QStringList warnings();
    QList<SpoolerPrinter> printers();

    // Level-2 enumeration; false (and nothing listed) on failure.
    bool enumPrinters(PrinterEnum which, QList<PrinterInfo2> &records);
    std::optional<PrinterInfo2> printerInfo(const QString &printerName);
    // The read-only driver key "...\Drivers\Version-3\<driver name>".
    DriverKeyValue driverKey(const QString &driverName);

    // DocumentProperties: the DEVMODE size (-1 for an unknown printer), the current
    // DEVMODE, and writing one back (refused unless it has the printer's size and layout).
    int devModeSize(const QString &printerName);
    std::optional<QByteArray> currentDevMode(const QString &printerName);
    bool writeDevMode(const QString &printerName, const QByteArray &devMode);

    // Information contexts: 0 when the printer is unknown.
    int createInformationContext(const QString &printerName);
    int contextKind(int context);
    // Sends an escape: > 0 answered (out filled), 0 not supported by the driver, < 0 failed.
    int extEscape(int context, uint32_t escape, const QByteArray &in, QByteArray &out);
    bool deleteContext(int context);

    static int lastError();
    static void setLastError(int code);

    // The plain DEVMODE every printer starts from: the public part with the name, the
    // sizes and landscape orientation, the private data zeroed.
    static QByteArray blankDevMode(const SpoolerPrinter &printer, int size);

private:
    Spooler();
    void ensureLoaded();
    SpoolerPrinter *find(const QString &printerName);
    // find() after loading; an unknown name leaves "invalid printer name" as last error.
    SpoolerPrinter *lookup(const QString &printerName);
    // Writes the printer's DEVMODE file (nothing for a printer kept in memory).
    bool store(const SpoolerPrinter &printer, const QByteArray &devMode);
    QString storePath(const SpoolerPrinter &printer) const;
    QByteArray &devModeOf(SpoolerPrinter &printer);
    bool devModeFits(const SpoolerPrinter &printer, const QByteArray &devMode) const;
    PrinterInfo2 infoOf(SpoolerPrinter &printer);

    std::recursive_mutex m_mutex;
    Config m_config;
    QString m_storeFolder;
    bool m_loaded = false;
    QList<SpoolerPrinter> m_printers;
    QList<SpoolerPrinter> m_foreign;
    QStringList m_warnings;
    std::map<QString, QByteArray> m_devModes; // by printer name, once read
    std::map<int, QString> m_contexts;
    int m_nextContext = 0x2000;
    DevModeSeeder m_seeder;
};
