/*
 * Answers printer queries from a simulated spooler: printer lists, DEVMODEs, driver keys and the
 * identification escape. The printer list is built on first use from the device file plus the
 * foreign printers, and stays until configure() or setForeignPrinters() marks it stale. DEVMODEs
 * are cached by printer name and backed by files in the store folder. Public calls that touch this
 * shared state take m_mutex, while the private helpers expect it to be held already. Some failures
 * also leave a code for lastError(), kept per thread.
 */
#include "Spooler.h"

#include "DriverEscape.h"

#include "foundation/Places.h"
#include "foundation/ProgramLog.h"
#include "simulators/printersdk/SimDeviceFile.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>
#include <QtEndian>

#include <cstring>

namespace {

// One value per thread, so a failure on another thread cannot overwrite the code a caller is about
// to read. Successful calls do not reset it; it means something only right after a call that
// failed.
thread_local int t_lastError = 0;

// Size in bytes of the private block at the end of a DEVMODE. devModeSize() builds the expected
// total from it, so changing a number makes stored DEVMODEs of that family fail devModeFits() and
// be seeded again.
int familyBlockSize(SdkFamily family)
{
    switch (family) {
    case SdkFamily::Vanta:
        return 12432;
    case SdkFamily::Vanta60:
        return 24936;
    default:
        return 12976;
    }
}

// Needs device.model to be set, as the device type and family are read through it. The store name
// comes from the device's section rather than its printer name.
SpoolerPrinter fromSimDevice(const SimDevice &device)
{
    SpoolerPrinter printer;
    printer.name = device.printerName;
    printer.port = device.port;
    printer.driverName = device.driverName;
    printer.attributes = device.attributes;
    printer.network = device.install == SimInstall::Network;
    printer.deviceType = device.model->deviceType;
    printer.familyBlockSize = familyBlockSize(device.model->family);
    switch (device.driverKey) {
    case SimDriverKey::Installed:
        printer.driverKey = SpoolerPrinter::DriverKey::Installed;
        break;
    case SimDriverKey::NoInfPath:
        printer.driverKey = SpoolerPrinter::DriverKey::NoInfPath;
        break;
    case SimDriverKey::Missing:
        printer.driverKey = SpoolerPrinter::DriverKey::Missing;
        break;
    }
    printer.infPath = device.infPath;
    printer.escape = device.escape == SimEscape::Right   ? SpoolerPrinter::Escape::Right
                     : device.escape == SimEscape::Wrong ? SpoolerPrinter::Escape::Wrong
                                                         : SpoolerPrinter::Escape::None;
    printer.storeName = SimDeviceFile::devModeFileName(device.section);
    return printer;
}

// The caller must make sure that two bytes exist at the offset; nothing is checked here.
uint16_t u16At(const QByteArray &bytes, int offset)
{
    return qFromLittleEndian<uint16_t>(bytes.constData() + offset);
}

} // namespace

Spooler::Spooler() : m_config(defaultConfig()) {}

Spooler &Spooler::instance()
{
    static Spooler spooler;
    return spooler;
}

Spooler::Config Spooler::defaultConfig()
{
    return {Places::join(Places::programFolder(), SimDeviceFile::fileName()), SimDeviceFile::defaultDevModeStore(),
            Places::programFolder()};
}

// Drops everything derived from the old configuration, open contexts included, so context numbers
// handed out earlier stop working. The foreign printers and the seeder are kept.
void Spooler::configure(const Config &config)
{
    std::lock_guard lock(m_mutex);
    m_config = config;
    m_loaded = false;
    m_printers.clear();
    m_warnings.clear();
    m_devModes.clear();
    m_contexts.clear();
}

void Spooler::setForeignPrinters(const QList<SpoolerPrinter> &printers)
{
    std::lock_guard lock(m_mutex);
    m_foreign = printers;
    // Only the printer list is rebuilt at the next load; cached DEVMODEs and open contexts
    // survive.
    m_loaded = false;
}

void Spooler::setDevModeSeeder(DevModeSeeder seeder)
{
    std::lock_guard lock(m_mutex);
    m_seeder = std::move(seeder);
}

QStringList Spooler::warnings()
{
    std::lock_guard lock(m_mutex);
    ensureLoaded();
    return m_warnings;
}

QList<SpoolerPrinter> Spooler::printers()
{
    std::lock_guard lock(m_mutex);
    ensureLoaded();
    return m_printers;
}

// Loads once and then returns at once, so later edits to the device file go unnoticed until the
// list is marked stale. A reload refills m_printers, which invalidates pointers from find() and
// lookup(); they must not be kept beyond the locked call that got them.
void Spooler::ensureLoaded()
{
    if (m_loaded)
        return;
    m_loaded = true;
    m_printers.clear();
    const SimSetup setup = SimDeviceFile::read(m_config.deviceFile);
    m_warnings = setup.warnings;
    // The device file names the store the simulated SDK reads too.
    m_storeFolder = setup.devModeStore.isEmpty() ? m_config.storeFolder : setup.devModeStore;
    for (const SimDevice &device : setup.devices) {
        if (device.install == SimInstall::NotInstalled)
            continue;
        m_printers.append(fromSimDevice(device));
    }
    for (const SpoolerPrinter &printer : m_foreign) {
        // A foreign printer never shadows one of ours.
        if (!find(printer.name))
            m_printers.append(printer);
    }
    for (const QString &warning : m_warnings)
        Utils::WriteLogForced(u"Spooler::ensureLoaded", u"%s", warning);
}

// find() with loading and error reporting added: an unknown name gives nullptr and sets
// InvalidPrinterName for the calling thread.
SpoolerPrinter *Spooler::lookup(const QString &printerName)
{
    ensureLoaded();
    SpoolerPrinter *printer = find(printerName);
    if (!printer)
        setLastError(SpoolerError::InvalidPrinterName);
    return printer;
}

bool Spooler::store(const SpoolerPrinter &printer, const QByteArray &devMode)
{
    // Without a store name the DEVMODE lives only in the cache, and that counts as success.
    if (printer.storeName.isEmpty())
        return true;
    QDir().mkpath(m_storeFolder);
    // QSaveFile writes to a temporary file and replaces the target at commit(), so a failed write
    // leaves the previous DEVMODE intact.
    QSaveFile file(storePath(printer));
    if (file.open(QIODevice::WriteOnly) && file.write(devMode) == devMode.size() && file.commit())
        return true;
    Utils::WriteLogForced(u"Spooler::store", u"CANNOT STORE THE DEVMODE OF %s :: %s", printer.name, file.errorString());
    return false;
}

QString Spooler::deviceFile()
{
    std::lock_guard lock(m_mutex);
    return m_config.deviceFile;
}

SpoolerPrinter *Spooler::find(const QString &printerName)
{
    for (SpoolerPrinter &printer : m_printers) {
        if (printer.name.compare(printerName, Qt::CaseInsensitive) == 0)
            return &printer;
    }
    return nullptr;
}

bool Spooler::enumPrinters(PrinterEnum which, QList<PrinterInfo2> &records)
{
    std::lock_guard lock(m_mutex);
    ensureLoaded();
    records.clear();
    for (SpoolerPrinter &printer : m_printers) {
        // Connections selects the network printers, and another value of which selects the rest.
        // Filling a record calls devModeOf(), so the first listing may read or create store files.
        if (printer.network == (which == PrinterEnum::Connections))
            records.append(infoOf(printer));
    }
    return true;
}

std::optional<PrinterInfo2> Spooler::printerInfo(const QString &printerName)
{
    std::lock_guard lock(m_mutex);
    SpoolerPrinter *printer = lookup(printerName);
    if (!printer)
        return std::nullopt;
    return infoOf(*printer);
}

PrinterInfo2 Spooler::infoOf(SpoolerPrinter &printer)
{
    return {printer.name, printer.port, printer.driverName, printer.attributes, devModeOf(printer)};
}

DriverKeyValue Spooler::driverKey(const QString &driverName)
{
    std::lock_guard lock(m_mutex);
    ensureLoaded();
    for (const SpoolerPrinter &printer : m_printers) {
        if (printer.driverName.compare(driverName, Qt::CaseInsensitive) != 0)
            continue;
        // Printers can share a driver, so one with a missing key does not settle the answer; the
        // search goes on to the next printer using that driver.
        if (printer.driverKey == SpoolerPrinter::DriverKey::Missing)
            continue;
        DriverKeyValue value;
        value.keyFound = true;
        // With NoInfPath the key is reported as found but its path stays empty.
        if (printer.driverKey == SpoolerPrinter::DriverKey::Installed)
            value.infPath = printer.infPath.isEmpty()
                                ? Places::join(m_config.driverFolder, QStringLiteral("corvelcard.inf"))
                                : printer.infPath;
        return value;
    }
    return {};
}

QString Spooler::storePath(const SpoolerPrinter &printer) const
{
    return Places::join(m_storeFolder, printer.storeName);
}

// Total DEVMODE size: the public part, plus the driver header and family block when the printer
// has one. It locks m_mutex although devModeOf() and devModeFits() call it with the lock held, so
// the mutex has to be a recursive one.
int Spooler::devModeSize(const QString &printerName)
{
    std::lock_guard lock(m_mutex);
    const SpoolerPrinter *printer = lookup(printerName);
    if (!printer)
        return -1;
    return DevModeLayout::kPublicSize +
           (printer->familyBlockSize ? DevModeLayout::kDriverHeaderSize + printer->familyBlockSize : 0);
}

QByteArray Spooler::blankDevMode(const SpoolerPrinter &printer, int size)
{
    QByteArray devMode(size, '\0');
    char *data = devMode.data();
    // One unit fewer than the field holds, so a long name is cut and still ends with a 0 unit from
    // the zero fill.
    const QString name = printer.name.left(DevModeLayout::kDeviceNameUnits - 1);
    std::memcpy(data + DevModeLayout::kDeviceNameOffset, name.utf16(), size_t(name.size()) * 2);
    qToLittleEndian<uint16_t>(DevModeLayout::kSpecVersion, data + DevModeLayout::kSpecVersionOffset);
    qToLittleEndian<uint16_t>(DevModeLayout::kPublicSize, data + DevModeLayout::kSizeOffset);
    // The driver part is what follows the public part; devModeFits() compares this field with the
    // same difference.
    qToLittleEndian<uint16_t>(uint16_t(size - DevModeLayout::kPublicSize), data + DevModeLayout::kDriverExtraOffset);
    qToLittleEndian<int16_t>(2, data + DevModeLayout::kOrientationOffset);
    return devMode;
}

bool Spooler::devModeFits(const SpoolerPrinter &printer, const QByteArray &devMode) const
{
    // devModeSize() is not const because it locks and may load, hence the cast. The length is
    // compared first, so the two header fields are read only from an array of the full expected
    // size.
    const int size = const_cast<Spooler *>(this)->devModeSize(printer.name);
    return devMode.size() == size && u16At(devMode, DevModeLayout::kSizeOffset) == DevModeLayout::kPublicSize &&
           u16At(devMode, DevModeLayout::kDriverExtraOffset) == size - DevModeLayout::kPublicSize;
}

// Looks in the cache, then in the store file, then asks the seeder, and falls back to a blank
// DEVMODE. Whatever is found ends up in the cache under the printer's listed name, so lookups in
// different letter case share one entry. The returned reference points into the cache and ends
// with configure().
QByteArray &Spooler::devModeOf(SpoolerPrinter &printer)
{
    auto it = m_devModes.find(printer.name);
    if (it != m_devModes.end())
        return it->second;

    const int size = devModeSize(printer.name);
    QByteArray devMode;
    if (!printer.storeName.isEmpty()) {
        QFile file(storePath(printer));
        if (file.open(QIODevice::ReadOnly)) {
            devMode = file.readAll();
            if (!devModeFits(printer, devMode)) {
                Utils::WriteLogForced(u"Spooler::devModeOf", u"STORED DEVMODE OF %s IS DAMAGED (%d BYTES, %d EXPECTED) :: SEEDED AGAIN",
                                      printer.name, int(devMode.size()), size);
                devMode.clear();
            }
        }
    }
    if (devMode.isEmpty()) {
        devMode = m_seeder ? m_seeder(printer, size) : blankDevMode(printer, size);
        // A seeder's result is held to the same check as a stored file, so a wrong size or header
        // is replaced by a blank DEVMODE.
        if (!devModeFits(printer, devMode))
            devMode = blankDevMode(printer, size);
        // The result is not checked: if saving fails, store() logs it and the settings are still
        // served from the cache.
        store(printer, devMode);
    }
    return m_devModes.emplace(printer.name, devMode).first->second;
}

std::optional<QByteArray> Spooler::currentDevMode(const QString &printerName)
{
    std::lock_guard lock(m_mutex);
    SpoolerPrinter *printer = lookup(printerName);
    if (!printer)
        return std::nullopt;
    return devModeOf(*printer);
}

bool Spooler::writeDevMode(const QString &printerName, const QByteArray &devMode)
{
    std::lock_guard lock(m_mutex);
    SpoolerPrinter *printer = lookup(printerName);
    if (!printer)
        return false;
    if (!devModeFits(*printer, devMode)) {
        setLastError(SpoolerError::InvalidParameter);
        return false;
    }
    // Settings as they are stored already are not written again: a store syncs the disk.
    if (const auto known = m_devModes.find(printer->name); known != m_devModes.end() && known->second == devMode)
        return true;
    // The cache is updated only after the store succeeded, so a write fault leaves the old
    // settings in force.
    if (!store(*printer, devMode)) {
        setLastError(SpoolerError::WriteFault);
        return false;
    }
    m_devModes[printer->name] = devMode;
    return true;
}

int Spooler::createInformationContext(const QString &printerName)
{
    std::lock_guard lock(m_mutex);
    if (!lookup(printerName))
        return 0;
    const int context = m_nextContext++;
    // Keeps the name rather than a pointer, because a reload of the list would leave a pointer
    // dangling. A return of 0 means failure.
    m_contexts.emplace(context, printerName);
    return context;
}

int Spooler::contextKind(int context)
{
    std::lock_guard lock(m_mutex);
    return m_contexts.count(context) ? DeviceContextKind::Dc : 0;
}

// Returns 1 when the driver answered, 0 when the printer does not support the escape, and -1 for a
// bad context or challenge record. out is changed only in the first case.
int Spooler::extEscape(int context, uint32_t escape, const QByteArray &in, QByteArray &out)
{
    std::lock_guard lock(m_mutex);
    const auto it = m_contexts.find(context);
    // Uses find() instead of lookup(), so a context whose printer has left the list reports
    // InvalidHandle and not an unknown name.
    const SpoolerPrinter *printer = it == m_contexts.end() ? nullptr : find(it->second);
    if (!printer) {
        setLastError(SpoolerError::InvalidHandle);
        return -1;
    }
    const std::optional<uint32_t> factor = DriverEscape::factorOf(printer->deviceType);
    if (escape != DriverEscape::kEscapeCode || printer->escape == SpoolerPrinter::Escape::None || !factor) {
        setLastError(SpoolerError::NotSupported);
        return 0;
    }
    if (in.size() < DriverEscape::kRecordSize || uint8_t(in[0]) != DriverEscape::kMarker) {
        setLastError(SpoolerError::InvalidParameter);
        return -1;
    }
    // For device type 4 a challenge of 2 gives 0x2F6B4A31 * 2 = 0x5ED69462, sent back as the bytes
    // C7 62 94 D6 5E. A printer set to Wrong answers one higher, 0x5ED69463, in an otherwise
    // well-formed record.
    const uint32_t challenge = qFromLittleEndian<uint32_t>(in.constData() + 1);
    uint32_t answer = DriverEscape::answerFor(*factor, challenge);
    if (printer->escape == SpoolerPrinter::Escape::Wrong)
        answer += 1;
    out = QByteArray(DriverEscape::kRecordSize, '\0');
    out[0] = char(DriverEscape::kMarker);
    qToLittleEndian<uint32_t>(answer, out.data() + 1);
    return 1;
}

// False when the context is unknown or already deleted; lastError() is left as it was.
bool Spooler::deleteContext(int context)
{
    std::lock_guard lock(m_mutex);
    return m_contexts.erase(context) > 0;
}

int Spooler::lastError()
{
    return t_lastError;
}

void Spooler::setLastError(int code)
{
    t_lastError = code;
}
