/*
 * Turns the INI device file into a SimSetup, one SimDevice per printer section. read() handles the
 * [Simulator] section first, then takes each other section through a model and name check,
 * readDevice() for the printer itself and, from there, readSpoolerSide() for how the spooler sees
 * it. Back in read(), a few settings the section left empty are filled from [Simulator]. Text that
 * cannot be used does not stop the load: a default or nothing is taken, in many cases with a line
 * in the warnings list that is passed down by reference. The other public functions only build
 * file, folder and device names.
 */
#include "SimDeviceFile.h"

#include "foundation/Places.h"
#include "platform/win/IniFile.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <utility>

namespace {

// One size for every key, from single numbers to long lists, because all reads go through value().
constexpr int kValueSize = 4096;
const QString kSimulatorSection = QStringLiteral("Simulator");

// The one way this code reads a key. Callers mostly treat an empty result as "not set", so a key
// written with no text behaves like an absent one in those places.
QString value(const IniFile &file, const QString &section, const QString &key,
              const QString &defaultValue = QString())
{
    return file.getString(section, key, defaultValue, kValueSize);
}

// Accepts decimal, or hex after 0x in either case: "10" gives ten and "0x10" sixteen. A minus sign
// does not parse, as the conversion is unsigned. On failure number is 0, so callers must look at
// the result and not at the number.
bool parseNumber(const QString &text, uint64_t &number)
{
    bool ok = false;
    const QString trimmed = text.trimmed();
    number = trimmed.startsWith(u"0x", Qt::CaseInsensitive) ? trimmed.mid(2).toULongLong(&ok, 16)
                                                            : trimmed.toULongLong(&ok, 10);
    return ok;
}

// Bad text gives the default without a warning, unlike the list readers below. "-1" is such text,
// so Hopper=-1 gives -1 only because that is the default passed for it.
int32_t intValue(const IniFile &file, const QString &section, const QString &key, int32_t defaultValue)
{
    uint64_t number = 0;
    const QString text = value(file, section, key);
    if (text.isEmpty() || !parseNumber(text, number))
        return defaultValue;
    // Keeps the low 32 bits, so a code written as a full hex word survives: 0xFFFFFFFF becomes -1.
    return static_cast<int32_t>(number);
}

// Order and duplicates are kept, which StatusScript relies on because its words are replayed in
// turn. A bad piece is dropped with a warning and the rest still count: "0x1,x,0x3" gives two
// numbers.
QList<uint64_t> numberList(const QString &text, const QString &where, QStringList &warnings)
{
    QList<uint64_t> numbers;
    for (const QString &piece : text.split(u',', Qt::SkipEmptyParts)) {
        uint64_t number = 0;
        if (parseNumber(piece, number))
            numbers.append(number);
        else
            warnings.append(QStringLiteral("%1: \"%2\" is not a number").arg(where, piece.trimmed()));
    }
    return numbers;
}

// Export names are stored with the case they are written in, and the hash compares case. When an
// export is named twice, the later code wins.
QHash<QString, int32_t> faultList(const QString &text, const QString &where, QStringList &warnings)
{
    QHash<QString, int32_t> faults;
    for (const QString &piece : text.split(u',', Qt::SkipEmptyParts)) {
        const QStringList parts = piece.split(u':');
        uint64_t code = 0;
        // Exactly one colon is required, so "Name", ":5" and "Name:5:6" all end in the warning.
        if (parts.size() == 2 && !parts[0].trimmed().isEmpty() && parseNumber(parts[1], code))
            faults.insert(parts[0].trimmed(), static_cast<int32_t>(code));
        else
            warnings.append(QStringLiteral("%1: fault \"%2\" is not <export>:<code>").arg(where, piece.trimmed()));
    }
    return faults;
}

// Every key a printer section may hold (Status.<module> aside); others are warned about.
void warnUnknownKeys(const IniFile &file, const QString &section, const QString &where, QStringList &warnings)
{
    // A key that is newly read from printer sections must be added here too, or every file that
    // uses it gets the warning below. The list is built once and shared by all sections.
    static const QStringList known = {
        QStringLiteral("PrinterName"), QStringLiteral("Model"), QStringLiteral("Connection"),
        QStringLiteral("DeviceName"), QStringLiteral("ModelId"), QStringLiteral("DeviceValue"),
        QStringLiteral("Firmware"), QStringLiteral("Serial"), QStringLiteral("StatusText"),
        QStringLiteral("Orientation"), QStringLiteral("Ribbon"), QStringLiteral("DocumentRibbon"),
        QStringLiteral("BackEnabled"),
        QStringLiteral("ContactReader"), QStringLiteral("SamReader"), QStringLiteral("ContactlessReader"),
        QStringLiteral("ContactAtr"), QStringLiteral("ContactlessUid"), QStringLiteral("ContactlessKind"),
        QStringLiteral("ContactlessCard"), QStringLiteral("ContactlessKey"), QStringLiteral("ContactChip"),
        QStringLiteral("ContactChipPin"), QStringLiteral("Status"), QStringLiteral("Status1"),
        QStringLiteral("Status2"), QStringLiteral("Status3"), QStringLiteral("StatusScript"),
        QStringLiteral("Faults"), QStringLiteral("CardFaults"), QStringLiteral("Modules"),
        QStringLiteral("Hopper"), QStringLiteral("HopperRefill"), QStringLiteral("Preemption"), QStringLiteral("PrintReads"),
        QStringLiteral("PrintMs"), QStringLiteral("HoldCard"), QStringLiteral("HoldFile"),
        QStringLiteral("Install"), QStringLiteral("Port"),
        QStringLiteral("Attributes"), QStringLiteral("Driver"), QStringLiteral("DriverKey"),
        QStringLiteral("DriverFolder"), QStringLiteral("InfPath"), QStringLiteral("Escape"),
        QStringLiteral("LaserSerial"), QStringLiteral("LaserVersion"), QStringLiteral("LaserPosition"),
        QStringLiteral("LaserGalvo"), QStringLiteral("LaserPower"),
    };
    for (const QString &key : file.keyNames(section)) {
        // Status.<module> keys are let through unchecked because readDevice() parses them and
        // gives its own warning for a malformed one. Case is ignored in both tests.
        if (key.startsWith(u"Status.", Qt::CaseInsensitive) || known.contains(key, Qt::CaseInsensitive))
            continue;
        warnings.append(QStringLiteral("%1: unknown key \"%2\" ignored").arg(where, key));
    }
}

// Used only when the section has no Firmware key.
QString defaultFirmware(SdkFamily family)
{
    // Versions new enough for every firmware check the program makes.
    switch (family) {
    case SdkFamily::Vanta:
        return QStringLiteral("1.0.60");
    case SdkFamily::Vanta60:
        return QStringLiteral("1.2.51");
    default:
        return QStringLiteral("1.0.0");
    }
}

// Looks a word up in a table of names, ignoring case. The first entry of the table doubles as the
// default, both for an empty key and, with a warning, for an unknown word, so reordering a table
// changes what printers get when they say nothing.
template<typename Enum, size_t N>
Enum choice(const IniFile &file, const QString &section, const QString &key,
            const std::pair<const char16_t *, Enum> (&names)[N], QStringList &warnings)
{
    const QString text = value(file, section, key).trimmed();
    if (text.isEmpty())
        return names[0].second;
    for (const auto &[name, choice] : names) {
        if (text.compare(QStringView(name), Qt::CaseInsensitive) == 0)
            return choice;
    }
    warnings.append(QStringLiteral("[%1] %2: \"%3\" is not known, \"%4\" taken")
                        .arg(section, key, text, QString::fromUtf16(names[0].first)));
    return names[0].second;
}

// The spooler's side of a printer: how it is installed, its port, attributes and driver.
void readSpoolerSide(const IniFile &file, const QString &section, SimDevice &device, QStringList &warnings)
{
    // The first entries, local, installed and right, are the defaults choice() falls back to.
    static const std::pair<const char16_t *, SimInstall> installs[] = {
        {u"local", SimInstall::Local}, {u"network", SimInstall::Network}, {u"none", SimInstall::NotInstalled}};
    static const std::pair<const char16_t *, SimDriverKey> driverKeys[] = {
        {u"installed", SimDriverKey::Installed}, {u"noinfpath", SimDriverKey::NoInfPath},
        {u"missing", SimDriverKey::Missing}};
    static const std::pair<const char16_t *, SimEscape> escapes[] = {
        {u"right", SimEscape::Right}, {u"wrong", SimEscape::Wrong}, {u"none", SimEscape::None}};

    device.install = choice(file, section, QStringLiteral("Install"), installs, warnings);
    // Decides the defaults of both the port and the attribute word, so Install has to be read
    // before them.
    const bool network = device.install == SimInstall::Network;
    // With the connection "USB 0005" the default is "USB 0005" for a local printer and "IP_USB
    // 0005" for a network one.
    device.port = value(file, section, QStringLiteral("Port"),
                        network ? QStringLiteral("IP_") + device.connection : device.connection);
    // PRINTER_ATTRIBUTE_LOCAL, or PRINTER_ATTRIBUTE_NETWORK for a connection.
    const uint32_t defaultAttributes = network ? 0x10 : 0x40;
    // Set before the key is looked at, so a missing, unreadable or too large value leaves the
    // default in place.
    device.attributes = defaultAttributes;
    const QString attributes = value(file, section, QStringLiteral("Attributes"));
    uint64_t number = 0;
    if (!attributes.isEmpty()) {
        // The spooler's attribute word has 32 bits. A larger number is refused here instead of
        // being cut down as intValue() would do.
        if (parseNumber(attributes, number) && number <= 0xFFFFFFFFu)
            device.attributes = static_cast<uint32_t>(number);
        else
            warnings.append(QStringLiteral("[%1] Attributes: \"%2\" is not a number").arg(section, attributes));
    }
    // Needs device.model to be set. read() skips sections without a known model before it gets
    // this far.
    device.driverName = value(file, section, QStringLiteral("Driver"),
                              QStringLiteral("Corvel ") + QString::fromUtf16(device.model->name) +
                                  QStringLiteral(" Card Printer Driver"));
    device.driverKey = choice(file, section, QStringLiteral("DriverKey"), driverKeys, warnings);
    device.infPath = value(file, section, QStringLiteral("InfPath"));
    const QString driverFolder = value(file, section, QStringLiteral("DriverFolder"));
    // InfPath wins over DriverFolder. With neither key the path stays empty, and nothing is
    // reported.
    if (device.infPath.isEmpty() && !driverFolder.isEmpty())
        device.infPath = driverFolder + QStringLiteral("/corvelcard.inf");
    device.escape = choice(file, section, QStringLiteral("Escape"), escapes, warnings);
}

// The model must not be null. Order matters inside: the device name is built from the printer name
// and connection, the simulated cards take the UID and ATR read before them, and the spooler side
// and laser checks use the finished names.
SimDevice readDevice(const IniFile &file, const QString &section, const SdkModel *model, QStringList &warnings)
{
    SimDevice device;
    device.section = section;
    device.model = model;
    device.printerName = value(file, section, QStringLiteral("PrinterName"));
    device.connection = value(file, section, QStringLiteral("Connection"));
    device.deviceName = value(file, section, QStringLiteral("DeviceName"));
    // An explicit DeviceName is taken as it stands, without the connection suffix.
    if (device.deviceName.isEmpty())
        device.deviceName = SimDeviceFile::deviceNameFor(device.printerName, device.connection);
    device.modelId = intValue(file, section, QStringLiteral("ModelId"), model->firstModelId);
    device.deviceValue = intValue(file, section, QStringLiteral("DeviceValue"), 0);
    device.firmware = value(file, section, QStringLiteral("Firmware"), defaultFirmware(model->family));
    device.serial = value(file, section, QStringLiteral("Serial"));
    device.statusText = value(file, section, QStringLiteral("StatusText"), QStringLiteral("Ready"));
    device.contactReader = value(file, section, QStringLiteral("ContactReader"));
    device.samReader = value(file, section, QStringLiteral("SamReader"));
    device.contactlessReader = value(file, section, QStringLiteral("ContactlessReader"));
    // fromHex() skips characters that are not hex digits, so the bytes may be written with spaces
    // between them.
    device.contactAtr = QByteArray::fromHex(value(file, section, QStringLiteral("ContactAtr"),
                                                  QStringLiteral("3B8F8001804F0CA000000306030001000000006A")).toLatin1());
    device.contactlessUid = QByteArray::fromHex(value(file, section, QStringLiteral("ContactlessUid"),
                                                      QStringLiteral("04A1B2C3D4E580")).toLatin1());
    device.contactlessKind = intValue(file, section, QStringLiteral("ContactlessKind"), 1);
    const QString cardName = value(file, section, QStringLiteral("ContactlessCard"));
    if (!cardName.isEmpty()) {
        // An unknown card name leaves contactlessCard null, the same as no card at all, and the
        // printer is still loaded.
        if (const auto kind = SimContactlessCard::kindNamed(cardName)) {
            const QByteArray key = QByteArray::fromHex(
                value(file, section, QStringLiteral("ContactlessKey"), QStringLiteral("3B9A61C2E7D4")).toLatin1());
            // The card gets the same UID the device reports, so the two cannot disagree.
            device.contactlessCard = std::make_shared<SimContactlessCard>(*kind, device.contactlessUid, key);
        } else {
            warnings.append(QStringLiteral("[%1] names an unknown contactless card \"%2\"").arg(section, cardName));
        }
    }
    // Any number other than 0 puts a chip in the station; text that is not a number counts as 0.
    if (intValue(file, section, QStringLiteral("ContactChip"), 0) != 0) {
        const QByteArray pin = QByteArray::fromHex(
            value(file, section, QStringLiteral("ContactChipPin"), QStringLiteral("31323334")).toLatin1());
        device.contactChip = std::make_shared<SimContactChip>(device.contactAtr, pin);
    }
    device.orientation = intValue(file, section, QStringLiteral("Orientation"), 2);
    device.ribbonType = intValue(file, section, QStringLiteral("Ribbon"), 0);
    device.documentRibbon = intValue(file, section, QStringLiteral("DocumentRibbon"), -1);
    device.backEnabled = intValue(file, section, QStringLiteral("BackEnabled"), 0) != 0;

    // A VANTA-20/30 at rest has cards in its hopper (bit 18); the others report 0.
    device.status[0] = model->family == SdkFamily::Vanta ? (uint64_t(1) << 18) : 0;
    static const QString statusKeys[4] = {QStringLiteral("Status"), QStringLiteral("Status1"),
                                          QStringLiteral("Status2"), QStringLiteral("Status3")};
    for (int i = 0; i < 4; ++i) {
        uint64_t word = 0;
        const QString text = value(file, section, statusKeys[i]);
        // Keeps the resting value set above, or 0 for the three other words.
        if (text.isEmpty())
            continue;
        if (parseNumber(text, word))
            device.status[i] = word;
        else
            warnings.append(QStringLiteral("[%1] %2: \"%3\" is not a number").arg(section, statusKeys[i], text));
    }
    const QString where = QStringLiteral("[%1]").arg(section);
    for (const QString &key : file.keyNames(section)) {
        if (!key.startsWith(u"Status.", Qt::CaseInsensitive))
            continue;
        bool ok = false;
        // The 7 characters of "Status." are cut off and the rest is always read as hex, with or
        // without 0x. The value follows parseNumber() instead: Status.40=10 stores ten for module
        // 0x40.
        const int module = key.mid(7).toInt(&ok, 16);
        uint64_t word = 0;
        if (ok && parseNumber(value(file, section, key), word))
            device.moduleStatus.insert(module, word);
        else
            warnings.append(QStringLiteral("%1 %2 is not Status.<module hex>=<number>").arg(where, key));
    }
    device.statusScript = numberList(value(file, section, QStringLiteral("StatusScript")), where, warnings);
    device.faults = faultList(value(file, section, QStringLiteral("Faults")), where, warnings);
    device.cardFaults = SimCardScript::parse(value(file, section, QStringLiteral("CardFaults")), where, warnings);
    device.hopperCards = intValue(file, section, QStringLiteral("Hopper"), -1);
    device.refillFile = value(file, section, QStringLiteral("HopperRefill")).trimmed();
    // Any other text, a misspelling included, leaves preemption working normally and gives no
    // warning.
    device.preemptionWithheld =
        value(file, section, QStringLiteral("Preemption")).trimmed().compare(u"withheld", Qt::CaseInsensitive) == 0;
    // Negative values, which can only come from large hex words such as 0xFFFFFFFF, are raised to
    // 0 here and in the next two counts.
    device.printReads = std::max(0, intValue(file, section, QStringLiteral("PrintReads"), 1));
    device.printMs = std::max(0, intValue(file, section, QStringLiteral("PrintMs"), 0));
    device.holdCard = std::max(0, intValue(file, section, QStringLiteral("HoldCard"), 0));
    device.holdFile = value(file, section, QStringLiteral("HoldFile")).trimmed();
    // True when exactly one of the two is set. Having both or neither is fine.
    if ((device.holdCard > 0) != !device.holdFile.isEmpty())
        warnings.append(QStringLiteral("%1 HoldCard and HoldFile go together; no card is held").arg(where));
    warnUnknownKeys(file, section, where, warnings);

    // Runs after the connection and model are filled in, as the default port and driver name are
    // made from them.
    readSpoolerSide(file, section, device, warnings);

    const QString modules = value(file, section, QStringLiteral("Modules"));
    // A Modules key replaces the default set completely, even when none of its pieces is a number
    // and the list ends up empty. Only the low byte of each code is kept: 0x140 becomes 0x40.
    if (!modules.isEmpty()) {
        for (uint64_t code : numberList(modules, where, warnings))
            device.modules.append(static_cast<int>(code & 0xFF));
    } else if (model->family == SdkFamily::Vanta60) {
        // Card input, printer, and the flipper or the laser module.
        const bool laser = device.deviceName.contains(u"Laser");
        device.modules = {0x10, 0x40, laser ? 0x62 : 0x60};
    }
    // Depends on the name and not on the module list, so the laser object exists even when a
    // Modules key leaves 0x62 out. The match is case-sensitive, and "Laser" in PrinterName is
    // enough when DeviceName is not given.
    if (model->family == SdkFamily::Vanta60 && device.deviceName.contains(u"Laser"))
        device.laser = std::make_shared<SimLaserModule>(SimLaserModule::read(file, section, warnings));
    return device;
}

} // namespace

namespace SimDeviceFile {

QString fileName()
{
    return QStringLiteral("PrinterSim.ini");
}

// Qt builds this per-user path from the organization and application names, so programs with
// different names get different folders.
QString defaultDevModeStore()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QStringLiteral("/spooler");
}

QString printOutputOf(const SimSetup &setup)
{
    if (!setup.printOutput.isEmpty())
        return setup.printOutput;
    // dir() gives the folder that holds the journal: D:/run/journal.txt leads to D:/run/printed.
    const QDir beside = setup.journalPath.isEmpty() ? QDir(Places::logFolder()) : QFileInfo(setup.journalPath).dir();
    return beside.filePath(QStringLiteral("printed"));
}

QString devModeFileName(const QString &section)
{
    QString name;
    // Only ASCII letters, digits, "-" and "_" stay; path separators, dots, spaces and accented
    // letters each become "_". The section "VANTA 31" gives printer_VANTA_31.devmode.
    for (QChar c : section)
        name += (c.isLetterOrNumber() && c.unicode() < 0x80) || c == u'-' || c == u'_' ? c : QChar(u'_');
    return QStringLiteral("printer_") + name + QStringLiteral(".devmode");
}

// The two spaces before the bracket are part of the name. Without a connection the printer name is
// used alone.
QString deviceNameFor(const QString &printerName, const QString &connection)
{
    if (connection.isEmpty())
        return printerName;
    return printerName + QStringLiteral("  [Connection:(") + connection + QStringLiteral(")]");
}

SimSetup read(const QString &path)
{
    SimSetup setup;
    IniFile file(path);
    // isFile() also refuses a folder with that name. The setup returned has no devices, empty
    // paths and this one warning.
    if (!QFileInfo(path).isFile()) {
        setup.warnings.append(QStringLiteral("no device file %1: no simulated printers").arg(path));
        return setup;
    }
    // Read once and asked from memory: every value asked of the file itself reads it
    // whole again, and a printer's section has dozens of keys. Nothing is written back.
    file.hold();
    setup.journalPath = value(file, kSimulatorSection, QStringLiteral("Journal"));
    setup.printOutput = value(file, kSimulatorSection, QStringLiteral("PrintOutput"));
    setup.devModeStore = value(file, kSimulatorSection, QStringLiteral("DevModeStore"));
    // Kept apart from the printers' own faults and not copied into the devices, unlike the card
    // faults below.
    setup.faults = faultList(value(file, kSimulatorSection, QStringLiteral("Faults")),
                             QStringLiteral("[Simulator]"), setup.warnings);
    // Parsed once before the loop, so a bad entry is reported once and not again for each printer.
    const QList<SimCardFault> everyPrintersFaults = SimCardScript::parse(
        value(file, kSimulatorSection, QStringLiteral("CardFaults")), QStringLiteral("[Simulator]"), setup.warnings);
    for (const QString &section : file.sectionNames()) {
        if (section.compare(kSimulatorSection, Qt::CaseInsensitive) == 0)
            continue;
        const QString modelName = value(file, section, QStringLiteral("Model"));
        // Checked before anything else of the section is read, because readDevice() takes defaults
        // from the model.
        const SdkModel *model = SdkModels::byName(modelName);
        if (!model) {
            setup.warnings.append(QStringLiteral("[%1]: unknown model \"%2\", printer skipped").arg(section, modelName));
            continue;
        }
        if (value(file, section, QStringLiteral("PrinterName")).isEmpty()) {
            setup.warnings.append(QStringLiteral("[%1]: no PrinterName, printer skipped").arg(section));
            continue;
        }
        SimDevice device = readDevice(file, section, model, setup.warnings);
        // A printer without its own print time or print reads takes the file's.
        if (value(file, section, QStringLiteral("PrintMs")).isEmpty())
            device.printMs = std::max(0, intValue(file, kSimulatorSection, QStringLiteral("PrintMs"), 0));
        // The fallbacks look at the key's text, not at the value readDevice() stored, since a
        // stored default looks the same as a written one. PrintReads=0 in a section therefore
        // stays 0 even if [Simulator] says 3.
        if (value(file, section, QStringLiteral("PrintReads")).isEmpty())
            device.printReads = std::max(0, intValue(file, kSimulatorSection, QStringLiteral("PrintReads"), 1));
        // Nor its own hopper or card faults.
        if (value(file, section, QStringLiteral("Hopper")).isEmpty())
            device.hopperCards = intValue(file, kSimulatorSection, QStringLiteral("Hopper"), -1);
        if (value(file, section, QStringLiteral("HopperRefill")).isEmpty())
            device.refillFile = value(file, kSimulatorSection, QStringLiteral("HopperRefill")).trimmed();
        if (value(file, section, QStringLiteral("CardFaults")).isEmpty())
            device.cardFaults = everyPrintersFaults;
        // The two keys are inherited as a pair, and only when the section sets neither, so a
        // printer never combines its own card number with the shared file.
        if (value(file, section, QStringLiteral("HoldCard")).isEmpty() &&
            value(file, section, QStringLiteral("HoldFile")).isEmpty()) {
            device.holdCard = std::max(0, intValue(file, kSimulatorSection, QStringLiteral("HoldCard"), 0));
            device.holdFile = value(file, kSimulatorSection, QStringLiteral("HoldFile")).trimmed();
        }
        // Moving is fine as the local device is not used again; only sections that passed both
        // checks get here.
        setup.devices.append(std::move(device));
    }
    return setup;
}

} // namespace SimDeviceFile
