/*
 * Converts the laser module's records to the values of the set-up dialog and back, and runs the
 * session that reads and writes them. The rules work on their arguments alone; the session holds
 * the device and the last known records. Its calls go in order: open, GetLaserData, Store when
 * wanted, then CancelLaser. Records being shown are held apart from the current ones, because
 * CancelLaser writes the calibration file from the current position and galvo, which GetLaserData
 * and Store keep up to date.
 */
#include "LaserSetup.h"

#include "LaserCalibration.h"
#include "PrtUtils.h"
#include "SdkTables.h"

#include "foundation/ProgramLog.h"
#include "foundation/PromptService.h"
#include "foundation/texts/BusyState.h"
#include "foundation/texts/TextLookup.h"
#include "simulators/printersdk/SdkResultCodes.h"
#include "platform/win/WinPrintf.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace LaserSetupRules {

namespace {

using namespace LaserPowerSlots;

// Rounding makes neighbours meet: 127 and 128 both show as 50, and 50 goes back as 128. A
// percentage turned into a raw value and back stays the same, but a raw value can move by one.
int percentOf255(int value)
{
    return int(std::lround(value * 100.0 / 255.0));
}

int from255Percent(int percent)
{
    return int(std::lround(percent * 255.0 / 100.0));
}

// A typed decimal times a scale, truncated toward zero. The tiny nudge keeps "2.3"
// from reading as 22.999... tenths.
std::optional<int32_t> scaled(const QString &text, double scale)
{
    bool ok = false;
    const double value = QLocale::c().toDouble(text.trimmed(), &ok);
    // The bound keeps the cast below within the range of int32_t. Infinity and NaN are refused as
    // well.
    if (!ok || !std::isfinite(value) || std::fabs(value * scale) > 1e9)
        return std::nullopt;
    const double product = value * scale;
    // The nudge points away from zero on both sides, so negative numbers do not fall short either.
    // Further digits are cut: "-1.25" in tenths is -12.
    return int32_t(std::trunc(product + (product < 0 ? -1e-9 : 1e-9)));
}

} // namespace

LaserPowerSet shownSet(const LaserPowerTable &table, int dpiChoice)
{
    LaserPowerSet set;
    // The table counts levels from 1, the dialog from 0. The clamp also covers a table still
    // holding zeros, which shows the first level.
    set.levelIndex = std::clamp(table[index(Level, dpiChoice)] - 1, 0, kLevels - 1);
    set.textPower = table[index(TextPower, dpiChoice)];
    set.linePower = table[index(LinePower, dpiChoice)];
    set.imagePercent1 = percentOf255(table[index(ImagePower1, dpiChoice)]);
    set.imagePercent2 = percentOf255(table[index(ImagePower2, dpiChoice)]);
    set.textSpeed = table[index(TextSpeed, dpiChoice)];
    set.lineSpeed = table[index(LineSpeed, dpiChoice)];
    set.imageSpeed = table[index(ImageSpeed, dpiChoice)];
    return set;
}

void keepSet(LaserPowerTable &table, int dpiChoice, const LaserPowerSet &set)
{
    // Touches the slots of one DPI choice; the other set sits in the slots between. Text power,
    // field 1, is slot 3 for 600 DPI and slot 4 for 1200.
    table[index(Level, dpiChoice)] = set.levelIndex + 1;
    table[index(TextPower, dpiChoice)] = set.textPower;
    table[index(LinePower, dpiChoice)] = set.linePower;
    table[index(ImagePower1, dpiChoice)] = from255Percent(set.imagePercent1);
    table[index(ImagePower2, dpiChoice)] = from255Percent(set.imagePercent2);
    table[index(TextSpeed, dpiChoice)] = set.textSpeed;
    table[index(LineSpeed, dpiChoice)] = set.lineSpeed;
    table[index(ImageSpeed, dpiChoice)] = set.imageSpeed;
}

// The powers grow with the level from a base for the DPI. Index 10 at 600 DPI gives text power 57,
// line power 76 and a raw image power of 147, shown as 58 percent; at 1200 DPI the raw value is
// 123, shown as 48. The first image power and the speeds stay as passed in.
LaserPowerSet levelChosen(int dpiChoice, int levelIndex, LaserPowerSet set)
{
    set.levelIndex = levelIndex;
    const double imageBase = dpiChoice == 0 ? 122.0 : 98.0;
    set.textPower = levelIndex + (dpiChoice == 0 ? 47 : 35);
    set.imagePercent2 = percentOf255(int(levelIndex * 2.5 + imageBase));
    set.linePower = levelIndex + 66;
    return set;
}

LaserPowerTable storedTable(const LaserPowerTable &current, int dpiChoice, const LaserPowerSet &set)
{
    LaserPowerSet clamped = set;
    clamped.textPower = std::clamp(set.textPower, 0, 100);
    clamped.linePower = std::clamp(set.linePower, 0, 100);
    clamped.textSpeed = std::clamp(set.textSpeed, 0, 1600);
    clamped.lineSpeed = std::clamp(set.lineSpeed, 0, 1600);
    clamped.imageSpeed = std::clamp(set.imageSpeed, 0, 1600);
    // Starting from the current table keeps the other DPI's slots. dpiChoice must be 0 or 1, as it
    // also indexes kDpi.
    LaserPowerTable table = current;
    table[0] = kDpi[dpiChoice];
    keepSet(table, dpiChoice, clamped);
    return table;
}

QString positionText(int index, int32_t value, int version)
{
    const bool offset = index == 1 || index == 2;
    // A stored 115 reads "115" as a size at version 1 and "11.5" at version 2; an offset of 15
    // reads "1.5" at both.
    if (!offset && version <= 1)
        return winFormat(u"%d", value);
    return winFormat(u"%.1lf", value / 10.0);
}

QString galvoText(int32_t value)
{
    return winFormat(u"%.4lf", value / 10000.0);
}

int32_t parseGalvoValue(const QString &text)
{
    bool ok = false;
    const double value = QLocale::c().toDouble(text.trimmed(), &ok);
    // This 0 does not reach the module: storedGalvo raises it to 10000 for a scale and to 8750 for
    // the other factors.
    if (!ok || !std::isfinite(value))
        return 0;
    // Clamped while still a double, because converting a value outside the range of int32_t is
    // undefined.
    return int32_t(std::clamp(std::round(value * 10000.0), -2.0e9, 2.0e9));
}

PositionCheck checkPosition(int version, const LaserPositionTexts &texts)
{
    struct Range
    {
        int low, high;
        const char *key;
    };
    // Limits apply to the scaled integers, not to the typed text. Offsets of -20 to 20 mean -2.0
    // to 2.0; a size of 90 to 200 is typed as such at version 1 and as 9.0 to 20.0 from version 2.
    static constexpr Range kRanges[] = {{90, 200, "M0110"}, {-20, 20, "M0111"}, {-20, 20, "M0112"}, {-20, 110, "M0113"}};
    PositionCheck check;
    for (int i = 0; i < 4; ++i) {
        const bool offset = i == 1 || i == 2;
        const double scale = offset || version >= 2 ? 10.0 : 1.0;
        const std::optional<int32_t> value = scaled(texts[i], scale);
        check.position[i] = value.value_or(0);
        // A text that is no number needs its own test: the 0 standing in for it would pass as an
        // offset or angle.
        if (!value || *value < kRanges[i].low || *value > kRanges[i].high)
            check.failing.append(QString::fromLatin1(kRanges[i].key));
    }
    // A position with a failing value stays unknown, so SaveLaser60XConfig would refuse it.
    check.position.known = check.failing.isEmpty();
    return check;
}

LaserGalvo storedGalvo(int32_t leading, bool negateX, bool negateY, const LaserGalvoTexts &factors)
{
    LaserGalvo galvo;
    galvo[0] = leading;
    galvo[1] = negateX ? 1 : 0;
    galvo[6] = negateY ? 1 : 0;
    for (int axis = 0; axis < 2; ++axis) {
        for (int f = 0; f < 4; ++f) {
            // Each axis takes five slots, the first being its negate flag. The parallelogram of Y,
            // axis 1 and f 2, comes from text 6 and goes to slot 9.
            const int32_t value = parseGalvoValue(factors[axis * 4 + f]);
            // Scale first, then ellipse, parallelogram and trapezoid.
            galvo[2 + axis * 5 + f] = f == 0 ? std::max(value, 10000) : std::clamp(value, 8750, 11250);
        }
    }
    // Set ahead of the write; Store takes the record over only once the module has accepted it.
    galvo.known = true;
    return galvo;
}

} // namespace LaserSetupRules

namespace {

constexpr QStringView kGetTag = u"CLaserConfDlg::GetLaserData";

// The texts of the keys after the first, for one box.
QStringList textsOf(const QStringList &keys)
{
    QStringList texts;
    for (const QString &key : keys)
        texts.append(Utils::GetMsgString(key));
    return texts;
}

} // namespace

LaserSetupSession::Opened LaserSetupSession::open()
{
    constexpr QStringView tag = u"CLaserConfDlg::OnInitDialog";
    // Begin and end are paired by hand on each way out, because some branches must end the busy
    // state before their message appears.
    BusyState::instance().begin();
    if (!LaserCalibration::LoadVantaComm60()) {
        BusyState::instance().end();
        return Opened::NoLibrary;
    }
    const QString device = LaserCalibration::findLaserDevice(false);
    if (device.isEmpty()) {
        Utils::WriteLog(tag, u"LaserConfDlg - Can't find laser device");
        BusyState::instance().end();
        Prompts::show(PromptKind::Error, QStringLiteral("M0100"));
        return Opened::NoDevice;
    }
    Utils::WriteLog(tag, u"LaserConfDlg - Device = %s", device);
    const SdkResult result = LaserCalibration::openLaserDevice(device);
    if (result == SdkCode::InvalidParam) {
        Utils::WriteLog(tag, u"60X DCLOpenDevice || Printer = %s", device);
        Utils::WriteLog(tag, u"60X DCLOpenDevice || ERROR = 0x%08X", result);
        std::array<int32_t, LaserItems::SerialInts> serial{};
        // The failed open swapped no handle in, so this read goes through whatever device the
        // table held before.
        const SdkResult read = LaserCalibration::readItem(LaserItems::Serial, serial.data(), LaserItems::SerialInts);
        if (read == 0)
            Utils::WriteLog(tag, u"SerialNumber = %s", laserSerialText(serial));
        else
            Utils::WriteLog(tag, u"ExGetDevParam2 || ERROR = 0x%08X", read);
        BusyState::instance().end();
        Prompts::show(PromptKind::Error, QStringLiteral("M0110"),
                      textsOf({QStringLiteral("M0111"), QStringLiteral("M0112"), QStringLiteral("M0113"),
                               QStringLiteral("M0114")}));
        return Opened::OpenFailed;
    }
    if (result != 0) {
        PrtUtils::ShowErrorBox(7, result, nullptr, false);
        BusyState::instance().end();
        return Opened::OpenFailed;
    }
    BusyState::instance().end();
    return Opened::Ready;
}

bool LaserSetupSession::GetLaserData(bool defaults)
{
    using namespace LaserItems;
    const BusyState::Scope busy;
    const int32_t shift = defaults ? DefaultOffset : 0;
    // The serial number's message has no place for an item number; a negative item selects the
    // shorter argument list.
    const auto fail = [](QStringView format, int item, SdkResult result) {
        if (item < 0)
            Utils::WriteLog(kGetTag, format, result);
        else
            Utils::WriteLog(kGetTag, format, item, result);
        Prompts::show(PromptKind::Error, QStringLiteral("M0101"));
        return false;
    };

    std::array<int32_t, SerialInts> serial{};
    // The serial number is read without the shift, having no default. With the shift, position is
    // item 200 instead of 100 and galvo 170 instead of 70. Records read before a failure are kept.
    if (const SdkResult r = LaserCalibration::readItem(Serial, serial.data(), SerialInts))
        return fail(u"60X Serial Number (0) || ERROR = 0x%08X", -1, r);
    m_serial = laserSerialText(serial);

    int32_t version = 0;
    if (const SdkResult r = LaserCalibration::readItem(Version + shift, &version, 1))
        return fail(u"60X Version (%d) || ERROR = 0x%08X", Version + shift, r);
    m_version = std::max(version, 1);

    LaserPosition position;
    if (const SdkResult r = LaserCalibration::readRecord(Position + shift, position))
        return fail(u"60X Field Size, Offset X, Offset Y, Angle (%d) || ERROR = 0x%08X", Position + shift, r);
    // Looking at the defaults changes what is shown but not m_position, so CancelLaser does not
    // write defaults that were never stored. The galvo record follows the same rule.
    m_shownPosition = position;
    (defaults ? m_defaultPosition : m_position) = position;

    LaserGalvo galvo;
    if (const SdkResult r = LaserCalibration::readRecord(Galvo + shift, galvo))
        return fail(u"60X Galvo (%d) || ERROR = 0x%08X", Galvo + shift, r);
    m_shownGalvo = galvo;
    (defaults ? m_defaultGalvo : m_galvo) = galvo;

    LaserPowerTable power;
    if (const SdkResult r = LaserCalibration::readRecord(Power + shift, power))
        return fail(u"60X Laser (%d) || ERROR = 0x%08X", Power + shift, r);
    // Power differs from the other records: storedTable builds on m_power, so a Store after
    // loading the defaults starts from the default table.
    m_shownPower = power;
    if (defaults)
        m_defaultPower = power;
    // The defaults also become the current power table.
    m_power = power;
    return true;
}

bool LaserSetupSession::CheckLaserStatus()
{
    uint64_t status = 0;
    const SdkResult result = g_vantaComm60.callDevice(g_vantaComm60.m_pfnGetStatus, LaserItems::Module, &status);
    Utils::WriteLog(u"CLaserConfDlg::CheckLaserStatus", u"CheckLaserStatus() - laser status = 0x%08x",
                    uint32_t(status & 0xFFFFFFFFu));
    const char *key = nullptr;
    // The first match decides: a failed call comes before the status bits, and 0x1000000 before
    // the pair in 0xA0000, of which either bit is enough.
    if (result != 0)
        key = "M0102";
    else if (status & 0x1000000u)
        key = "M0084";
    else if (status & 0xA0000u)
        key = "M0096";
    if (!key)
        return true;
    Prompts::show(PromptKind::Error, QString::fromLatin1(key));
    return false;
}

bool LaserSetupSession::writeChecked(int32_t item, int32_t *values, int32_t count)
{
    // The status is asked before each such write; if it refuses, its message has been shown and
    // nothing is sent.
    return CheckLaserStatus() && LaserCalibration::writeItem(item, values, count) == 0;
}

bool LaserSetupSession::Store(const StoreInput &input)
{
    using namespace LaserItems;
    const BusyState::Scope busy;
    if (!CheckLaserStatus())
        return false;
    // Every check comes before the first write, so values out of range write nothing.
    const LaserSetupRules::PositionCheck check = LaserSetupRules::checkPosition(input.version, input.position);
    // The first failing value supplies the message itself, the remaining ones its additional
    // texts.
    if (!check.failing.isEmpty()) {
        Prompts::show(PromptKind::Error, check.failing.first(), textsOf(check.failing.mid(1)));
        return false;
    }
    const auto failed = [&] {
        Prompts::show(PromptKind::Error, QStringLiteral("M0101"));
        return false;
    };
    int32_t version = input.version;
    // Goes first, as the position after it is scaled for this version. The status was checked just
    // above, so a plain write is enough. From here each member changes after its own write, so a
    // failure halfway leaves the members at what the module accepted.
    if (LaserCalibration::writeItem(Version, &version, 1) != 0)
        return failed();
    m_version = version;

    LaserPosition position = check.position;
    if (!writeChecked(Position, position.values.data(), PositionInts))
        return failed();
    m_position = position;

    // At version 1 the galvo edits are ignored and the record read earlier stays current. From
    // version 2 its leading value is carried over, having no edit.
    if (input.version >= 2) {
        LaserGalvo galvo = LaserSetupRules::storedGalvo(m_galvo[0], input.negateX, input.negateY, input.galvo);
        if (!writeChecked(Galvo, galvo.values.data(), GalvoInts))
            return failed();
        m_galvo = galvo;
    }

    LaserPowerTable power = LaserSetupRules::storedTable(m_power, input.dpiChoice, input.power);
    // Sends the DPI alone; the power values follow as single slots.
    if (!writeChecked(Power, &power[0], 1))
        return failed();
    for (int field = 0; field < LaserPowerSlots::Count; ++field) {
        const int slot = LaserPowerSlots::index(field, input.dpiChoice);
        // Slot numbers start at 1, hence the base of 110: level at 600 DPI goes to item 111, image
        // speed at 1200 DPI to item 126. The other DPI's eight slots are not written.
        if (!writeChecked(PowerSlotFirst - 1 + slot, &power[slot], 1))
            return failed();
    }
    power.known = true;
    // Taken over only after the last slot, so a failure halfway leaves the previous table in
    // memory.
    m_power = power;
    return true;
}

void LaserSetupSession::CancelLaser()
{
    const BusyState::Scope busy;
    Utils::WriteLog(u"CLaserConfDlg::CancelLaser", u"LaserConnect()");
    g_vantaComm60.call(g_vantaComm60.m_pfnLaserConnect);
    Utils::WriteLog(u"CLaserConfDlg::WriteProfile", u"START");
    // A status that forbids work skips the end mark but not the file. Only a failed write of the
    // end mark does that.
    bool save = true;
    if (CheckLaserStatus()) {
        int32_t end = 0;
        save = LaserCalibration::writeItem(LaserItems::Version, &end, 1) == 0;
    }
    if (save)
        LaserCalibration::SaveLaser60XConfig(m_version, m_position, m_galvo);
    Utils::WriteLog(u"CLaserConfDlg::CancelLaser", u"LaserDisconnect()");
    g_vantaComm60.call(g_vantaComm60.m_pfnLaserDisconnect);
    Utils::WriteLog(u"CLaserConfDlg::CancelLaser", u"DCLCloseDevice()");
    LaserCalibration::closeLaserDevice();
}
