/*
 * Holds the decisions behind a design's printer setting: the printer to use, the device type that
 * counts, the state of page 2 and the number for a resolution. FindSettingPrinter tries the
 * design's own printer, then a similar name, then a default model with fresh settings, and ends in
 * an error box if none is installed. The other three functions get what they need as arguments,
 * and AdjustPageTwo changes the caller's block in place.
 */
#include "PrinterSettingSteps.h"

#include "simulators/spooler/SpoolerTypes.h"
#include "platform/win/WinPrintf.h"
#include "printer/CDevChasm.h"
#include "printer/PrtUtils.h"
#include "printer/settings/PrinterSettingsDefaults.h"

#include "foundation/ProgramLog.h"
#include "foundation/texts/MessageBoxes.h"
#include "foundation/texts/TextLookup.h"

#include <QtEndian>

namespace PrinterSettingSteps {

namespace {

constexpr QStringView kTag = u"CDView::SetPrinterSetting";

// The two-page family's block: page 2's use, sides and ribbon.
constexpr int kBlockPage2Use = 4272;
constexpr int kBlockPage2Side = 4276;
constexpr int kBlockPage2Ribbon = 8392;
constexpr int kBothSides = 2;
constexpr int kEngravingRibbon = 4;

struct DefaultModel
{
    const char16_t *printer;
    void (*reset)(DocDevMode &);
    QByteArray (*image)();
};
const DefaultModel kVanta60{u"Corvel VANTA-60 Card Printer", ResetDocDevModeVanta60, InitDefaultDevModeVanta60};
const DefaultModel kVanta31{u"Corvel VANTA-31 Card Printer", ResetDocDevModeVanta31, InitDefaultDevModeVanta31};

// The language whose operators know the VANTA-31 under the reseller's name.
constexpr int kResellerLanguage = 8;

// The spooler knows the printer and it is not only queued for later.
bool installed(const QString &name)
{
    QByteArray devMode;
    QByteArray devNames;
    if (!PrtUtils::GetDevModeAndNames(name, devMode, devNames)) {
        Utils::WriteLog(kTag, u"[%s]\r\n%s", name, Utils::GetMsgString("M0126"));
        return false;
    }
    const std::optional<PrinterInfo2> info = PrtUtils::GetPrinterInfo2(name);
    return info && !(info->attributes & PrinterAttribute::EnableDevq);
}

std::uint32_t word(std::span<const std::uint8_t> block, int offset)
{
    // The conversion reads from a byte pointer, so the offset needs no alignment, but four bytes
    // must lie within the block.
    return qFromLittleEndian<std::uint32_t>(block.data() + offset);
}

void setWord(std::span<std::uint8_t> block, int offset, std::uint32_t value)
{
    qToLittleEndian<std::uint32_t>(value, block.data() + offset);
}

} // namespace

std::optional<FoundPrinter> FindSettingPrinter(const QString &designPrinter, const DocDevMode &record)
{
    // The empty second member tells the caller that no default settings were made; only the
    // default model further down brings a record.
    if (installed(designPrinter))
        return FoundPrinter{designPrinter, std::nullopt};
    QString similar = designPrinter;
    PrtUtils().FindPrinterSimiliarLonger(similar);
    // An unchanged name has just failed the same check, so it is not tried again.
    if (similar != designPrinter && !similar.isEmpty() && installed(similar))
        return FoundPrinter{similar, std::nullopt};

    // The driver is asked only when the name lacks VANTA-60; whatever is not recognised here falls
    // to the VANTA-31.
    const bool vanta60 =
        designPrinter.contains(u"VANTA-60", Qt::CaseSensitive) || CDevChasm::VerifyDriverByName(designPrinter) == 6;
    const DefaultModel &model = vanta60 ? kVanta60 : kVanta31;
    DocDevMode defaults = record;
    model.reset(defaults);
    // Order matters: the model's public DEVMODE part overwrites the start of the reset record, and
    // that part includes a device name, so the printer's name is set afterwards.
    defaults.assignPrefix(model.image().left(DocDevMode::PublicSize));
    const QString printer = QString::fromUtf16(model.printer);
    defaults.setDeviceName(printer);
    if (installed(printer))
        return FoundPrinter{printer, defaults};

    const QString shown = Utils::GetUiLanguageIndex() == kResellerLanguage ? QStringLiteral("TARVO - 310 Card Printer")
                                                                          : printer;
    Utils::ErrorBox(winFormat(u"[%s]\r\n%s", shown, Utils::GetMsgString("M0135")));
    return std::nullopt;
}

int SettingDeviceType(int sdkDeviceType, int driverDeviceType, bool laserModule)
{
    // A positive SDK type wins over the driver's. With 0 from the SDK, 6 from the driver and a
    // laser module, the result is 7.
    const int deviceType = sdkDeviceType > 0 ? sdkDeviceType : driverDeviceType;
    return deviceType == 6 && laserModule ? 7 : deviceType;
}

void AdjustPageTwo(std::span<std::uint8_t> block, bool fromDialog, bool laserModule,
                   const std::function<bool()> &multipleModules)
{
    // The callback runs only if the first two conditions hold, so the modules are not queried
    // without need.
    if (fromDialog && word(block, kBlockPage2Use) != 0 && !multipleModules())
        setWord(block, kBlockPage2Use, 0);
    // Comes after the switch-off, so with a laser module a page 2 just cleared is turned on again
    // with both sides and ribbon 4. A page 2 still in use keeps its own sides and ribbon.
    if (word(block, kBlockPage2Use) == 0 && laserModule) {
        setWord(block, kBlockPage2Use, 1);
        setWord(block, kBlockPage2Side, kBothSides);
        setWord(block, kBlockPage2Ribbon, kEngravingRibbon);
    }
}

std::optional<int> ResolutionValue(int printQuality, int yResolution)
{
    struct Row
    {
        int quality, yResolution, value;
    };
    // Only exact pairs count: 300 by 1200 gives 2, while 600 by 300 gives no value, which is not
    // the same as the valid value 0.
    static constexpr Row kRows[] = {{300, 300, 0}, {300, 600, 1}, {300, 1200, 2}, {600, 600, 3}};
    for (const Row &row : kRows) {
        if (row.quality == printQuality && row.yResolution == yResolution)
            return row.value;
    }
    return std::nullopt;
}

} // namespace PrinterSettingSteps
