/*
 * Lists the spooler's printers, recognises the maker's among them, and picks, completes or
 * compares printer names. The searches pass each printer they consider through identify, which
 * looks at the driver's folder first and then asks CDevChasm for the device type. Each enumeration
 * overwrites m_count, so its value has to be read before the next one runs. Apart from the
 * searches, the code builds the DEVMODE and DEVNAMES blocks of a print dialog and merges the
 * device lists of the two SDK libraries.
 */
#include "PrtUtils.h"

#include "CDevChasm.h"
#include "SdkDeviceText.h"
#include "SdkTables.h"

#include "foundation/ProgramLog.h"
#include "foundation/PromptService.h"
#include "simulators/spooler/Spooler.h"

#include <QFileInfo>
#include <QtEndian>

#include <cstring>

namespace {

// A failed enumeration looks like an empty one to the caller: records that may already be there
// are cleared and count becomes 0, so only the log tells the two apart.
QList<PrinterInfo2> enumerate(PrinterEnum which, int32_t &count, QStringView tag)
{
    QList<PrinterInfo2> records;
    if (!Spooler::instance().enumPrinters(which, records)) {
        Utils::WriteLog(tag, u"No Printer...");
        records.clear();
    }
    count = int32_t(records.size());
    return records;
}

// One record of the candidate table of FindInstalledPrinter.
struct PrinterCandidate
{
    QString name;
    QString port;
    uint32_t attributes = 0;
    // 1 for a printer from the connections list or on a port that starts with two backslashes,
    // else 0.
    int32_t network = 0;
    // Between 0 and 4, the sum of the points given in FindInstalledPrinter.
    int32_t score = 0;
};

// The device type of one of the maker's printers, or 0 (both checks, logged).
int identify(const PrinterInfo2 &printer, QStringView tag)
{
    // The driver check comes first, so VerifyDriver is asked only about printers whose driver
    // folder holds an SDK library.
    if (!PrtUtils::CheckCorvelDriver(printer.driverName)) {
        Utils::WriteLog(tag, u"(PASS) Not Our Driver");
        return 0;
    }
    Utils::WriteLog(tag, u"Verify Start...");
    return CDevChasm::VerifyDriver(printer.printerName);
}

// The offset is in bytes, and the array must already reach two bytes beyond it.
void putU16(QByteArray &bytes, int offset, uint16_t value)
{
    qToLittleEndian<uint16_t>(value, bytes.data() + offset);
}

} // namespace

QList<PrinterInfo2> PrtUtils::GetLocalPrinterList()
{
    return enumerate(PrinterEnum::Local, m_count, u"PrtUtils::GetLocalPrinterList");
}

QList<PrinterInfo2> PrtUtils::GetNetworkPrinterList()
{
    return enumerate(PrinterEnum::Connections, m_count, u"PrtUtils::GetNetworkPrinterList");
}

std::optional<PrinterInfo2> PrtUtils::GetPrinterInfo2(const QString &printerName)
{
    if (printerName.isEmpty())
        return std::nullopt;
    return Spooler::instance().printerInfo(printerName);
}

bool PrtUtils::GetDevModeAndNames(const QString &printerName, QByteArray &devMode, QByteArray &devNames)
{
    devMode.clear();
    devNames.clear();
    const std::optional<PrinterInfo2> info = GetPrinterInfo2(printerName);
    // The size test has to come before the two length fields are read below, since they lie inside
    // the public part of the DEVMODE.
    if (!info || info->devMode.size() < DevModeLayout::kPublicSize || info->driverName.isEmpty() ||
        info->printerName.isEmpty() || info->portName.isEmpty())
        return false;
    const QByteArray &source = info->devMode;
    const int dmSize = qFromLittleEndian<uint16_t>(source.constData() + DevModeLayout::kSizeOffset);
    const int dmDriverExtra = qFromLittleEndian<uint16_t>(source.constData() + DevModeLayout::kDriverExtraOffset);
    // The block describes its own length, which must fit the bytes at hand: a dmSize of 220 with
    // 100 driver bytes needs at least 320. Bytes beyond that sum are not copied.
    if (dmSize < DevModeLayout::kPublicSize || dmSize + dmDriverExtra > source.size())
        return false;
    devMode = source.left(dmSize + dmDriverExtra);

    // DEVNAMES: four offsets in characters (driver, device, output, default flag),
    // then the three names with their terminating zeros.
    const QString names[] = {info->driverName, info->printerName, info->portName};
    // Counted in 16-bit units, starting behind the four header words. The names "AB", "CDE" and
    // "F" get the offsets 4, 7 and 11 and end at unit 13, which is the 26 bytes allocated below.
    int units = 4;
    devNames = QByteArray(8 + 2 * int(names[0].size() + names[1].size() + names[2].size() + 3), '\0');
    for (int i = 0; i < 3; ++i) {
        putU16(devNames, 2 * i, uint16_t(units));
        // Only the characters are copied; the terminating zeros and the fourth header word, the
        // default flag, come from the zero fill.
        std::memcpy(devNames.data() + 2 * units, names[i].utf16(), size_t(names[i].size()) * 2);
        units += int(names[i].size()) + 1;
    }
    return true;
}

bool PrtUtils::CheckCorvelDriver(const QString &driverName)
{
    constexpr QStringView tag = u"PrtUtils::CheckCorvelDriver";
    const DriverKeyValue key = Spooler::instance().driverKey(driverName);
    if (!key.keyFound) {
        Utils::WriteLog(tag, u"(1) RegOpenKeyEx Fail...");
        return false;
    }
    if (!key.infPath) {
        Utils::WriteLog(tag, u"(2) RegOpenKeyEx Fail...");
        return false;
    }
    // The folder: up to and including the last separator (stored paths may use '\').
    const QString &infPath = *key.infPath;
    // "C:\Drv\x.inf" gives "C:\Drv\". Without a separator both searches return -1, the cut length
    // is 0, and the empty folder is rejected below.
    const qsizetype cut = std::max(infPath.lastIndexOf(u'\\'), infPath.lastIndexOf(u'/'));
    const QString folder = infPath.left(cut + 1);
    if (folder.isEmpty()) {
        Utils::WriteLog(tag, u"Path No Exist!");
        return false;
    }
    // One of the two libraries is enough, and the first one found ends the search.
    for (const QString &library : {SdkTables::vantaComm2FileName(), SdkTables::vantaComm60FileName()}) {
        const QString path = folder + library;
        if (QFileInfo(path).isFile()) {
            Utils::WriteLog(tag, u"Exist File = %s", path);
            return true;
        }
    }
    Utils::WriteLog(tag, u"DLL No Exist!");
    return false;
}

bool PrtUtils::FindInstalledPrinter(QString &name)
{
    constexpr QStringView tag = u"PrtUtils::FindInstalledPrinter";
    QList<PrinterCandidate> candidates;

    struct Pass
    {
        PrinterEnum which;
        const char16_t *countLine;
        const char16_t *headLine;
    };
    const Pass passes[] = {
        {PrinterEnum::Local, u"Loocal Printer List Count = %d", u" === Loocal Printer List === "},
        {PrinterEnum::Connections, u"Network Printer List Count = %d", u" === Network Printer List === "},
    };
    for (const Pass &pass : passes) {
        const QList<PrinterInfo2> printers =
            pass.which == PrinterEnum::Local ? GetLocalPrinterList() : GetNetworkPrinterList();
        // m_count belongs to the enumeration just made, so it must be logged before the next pass
        // replaces it.
        Utils::WriteLog(tag, pass.countLine, m_count);
        Utils::WriteLog(tag, pass.headLine);
        for (qsizetype i = 0; i < printers.size(); ++i) {
            const PrinterInfo2 &printer = printers[i];
            Utils::WriteLog(tag, u"[Driver_%d] %s", int(i), printer.printerName);
            const int deviceType = identify(printer, tag);
            if (deviceType == 0)
                continue;
            Utils::PrinterLog(printer.printerName, deviceType);
            // A shared printer can also appear in the local list, where its port name gives it
            // away.
            const bool network = pass.which == PrinterEnum::Connections || printer.portName.startsWith(u"\\\\");
            candidates.append({printer.printerName, printer.portName, printer.attributes, network ? 1 : 0, 0});
        }
        Utils::WriteLog(tag, u" ========== END ========== ");
    }

    Utils::WriteLog(tag, u" === Calc Point === ");
    int best = -1;
    // Below the lowest possible score, so a candidate with 0 points can still be chosen.
    int bestScore = -1;
    for (qsizetype i = 0; i < candidates.size(); ++i) {
        PrinterCandidate &candidate = candidates[i];
        // A local printer whose only attribute is the default flag gets 1 + 2 = 3 points, while a
        // network printer without attributes gets 1 + 1 = 2. Any further attribute on the default
        // printer costs it the two points.
        if (!(candidate.attributes & PrinterAttribute::EnableDevq))
            candidate.score += 1;
        // Only a printer that is the default and nothing else gets the two points.
        if (candidate.attributes == PrinterAttribute::Default)
            candidate.score += 2;
        if (candidate.network)
            candidate.score += 1;
        Utils::WriteLog(tag, u"%d :: ptiner = %s, point = %d", int(i), candidate.name, candidate.score);
        // Only a higher score replaces the best, so on a tie the earlier candidate stays, and
        // local printers come before network ones.
        if (candidate.score > bestScore) {
            Utils::WriteLog(tag, u"Change Best! %d -> %d", best, int(i));
            best = int(i);
            bestScore = candidate.score;
        }
    }
    if (best < 0) {
        name.clear();
        Utils::WriteLog(tag, u"No Best Printer...");
        return false;
    }
    name = candidates[best].name;
    Utils::WriteLog(tag, u"Best Printer::%s", name);
    return true;
}

bool PrtUtils::FindPrinterSimiliarLonger(QString &name)
{
    constexpr QStringView tag = u"PrtUtils::FindPrinterSimiliarLonger";
    QString result;
    QString fallback;

    // One list: a prefix match that passes both checks ends the search; the first
    // printer holding "Corvel VANTA" is the fallback, for both lists.
    const auto scan = [&](const QList<PrinterInfo2> &printers, const char16_t *countLine, const char16_t *headLine) {
        Utils::WriteLog(tag, countLine, m_count);
        Utils::WriteLog(tag, headLine);
        for (qsizetype i = 0; i < printers.size(); ++i) {
            const PrinterInfo2 &printer = printers[i];
            Utils::WriteLog(tag, u"[Driver_%d] %s", int(i), printer.printerName);
            // Case does not matter here, and an empty name is a prefix of each printer, so the
            // first one that passes the checks is then taken.
            const bool prefix = printer.printerName.startsWith(name, Qt::CaseInsensitive);
            if (!prefix) {
                if (!fallback.isEmpty() || !printer.printerName.contains(u"Corvel VANTA", Qt::CaseSensitive))
                    continue;
                // Remembered before the checks, so if this printer fails them no other fallback is
                // tried, in this list or the next.
                fallback = printer.printerName;
            }
            const int deviceType = identify(printer, tag);
            if (deviceType == 0)
                continue;
            Utils::PrinterLog(printer.printerName, deviceType);
            // The search goes on after a fallback, and a later prefix match replaces it. For
            // "Corvel VANTA-6", the printer "Corvel VANTA-31" is held first and then gives way to
            // "Corvel VANTA-60", provided both pass the checks.
            if (result.isEmpty() || prefix)
                result = printer.printerName;
            if (prefix)
                break;
        }
        Utils::WriteLog(tag, u" ========== END ========== ");
    };

    scan(GetLocalPrinterList(), u"Loocal Printer List Count = %d", u" === Loocal Printer List === ");
    // A fallback found among the local printers is enough to keep the network list from being
    // searched.
    if (result.isEmpty())
        scan(GetNetworkPrinterList(), u"Network Printer List Count = %d", u" === Network Printer List === ");
    // The caller's name stays as it was on failure, whereas FindInstalledPrinter clears it.
    if (result.isEmpty())
        return false;
    name = result;
    return true;
}

QList<PrinterInfo2> PrtUtils::FindPrinter()
{
    constexpr QStringView tag = u"PrtUtils::FindPrinter";
    QList<PrinterInfo2> all = GetLocalPrinterList();
    all += GetNetworkPrinterList();
    // Until here m_count holds the size of the network list; from now on it counts the printers
    // found.
    m_count = 0;
    QList<PrinterInfo2> found;
    for (qsizetype i = 0; i < all.size(); ++i) {
        Utils::WriteLog(tag, u"[Driver_%d] %s", int(i), all[i].printerName);
        const int deviceType = identify(all[i], tag);
        if (deviceType == 0)
            continue;
        Utils::PrinterLog(all[i].printerName, deviceType);
        found.append(all[i]);
        ++m_count;
    }
    return found;
}

QString PrtUtils::GetPrinterBaseName(const QString &printerName)
{
    // Without a "[" indexOf gives -1, and left() then returns the whole name. "P60  [USB" becomes
    // "P60" once the loop has removed the blanks.
    QString base = printerName.left(printerName.indexOf(u'['));
    while (base.endsWith(u' '))
        base.chop(1);
    return base;
}

bool PrtUtils::IsPrinterMatched(const QString &chosenPrinter, const QString &designPrinter)
{
    // The settings record keeps 31 characters of the name: compare what it can hold.
    constexpr int kRecordNameUnits = DevModeLayout::kDeviceNameUnits - 1;
    QString base = GetPrinterBaseName(chosenPrinter);
    if (base.size() > kRecordNameUnits)
        base.truncate(kRecordNameUnits);
    // The comparison is exact, including case. A chosen name of 40 characters is compared by its
    // first 31, and an empty design name leads to the question for a printer that has a name.
    if (base == designPrinter)
        return true;
    Utils::WriteLog(u"PrtUtils::IsPrinterMatched", u"chosen = %s, design = %s", base, designPrinter);
    // Any answer other than Ok counts as a refusal.
    return Prompts::show(PromptKind::Question, QStringLiteral("M0129")) == PromptButton::Ok;
}

SdkDeviceList PrtUtils::MergeDeviceList(SdkDeviceList comm2, SdkDeviceList comm60)
{
    // A count the list cannot hold counts as an empty list.
    const int count2 = SdkDeviceText::usableCount(comm2);
    const int count60 = SdkDeviceText::usableCount(comm60);
    SdkDeviceList merged{};
    if (count60 == 0 && count2 == 0)
        return merged;
    if (count60 == 0) {
        merged = comm2;
        merged.count = count2;
        return merged;
    }
    merged = comm60;
    merged.count = count60;
    // Stops when the merged list is full: 30 VantaComm60 devices and 5 new ones from VantaComm2
    // give 32 entries, and the last 3 are left out.
    for (int i = 0; i < count2 && merged.count < kSdkDeviceListEntries; ++i) {
        const QString name = SdkDeviceText::deviceName(comm2.entries[i]);
        bool known = false;
        // Compares with the VantaComm60 entries only, not with those just added. A and B merged
        // with B, C and C give A, B, C and C.
        for (int j = 0; j < count60 && !known; ++j)
            known = SdkDeviceText::deviceName(comm60.entries[j]) == name;
        if (!known)
            merged.entries[merged.count++] = comm2.entries[i];
    }
    return merged;
}
