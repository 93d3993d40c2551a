/*
 * Fills a laser module's records from one section of a device file, then answers numbered reads
 * and writes on them. Reading sets built-in values first, lets lists from the file replace them,
 * and copies the outcome into the default records last. Reads and writes share one lookup from
 * item number to the matching member and one check of the caller's count, so a new item has to be
 * added to that lookup. A list that cannot be parsed adds a warning and leaves the earlier value
 * in place.
 */
#include "SimLaserModule.h"

#include "SdkResultCodes.h"

#include "platform/win/IniFile.h"

#include <QStringList>

#include <algorithm>
#include <span>

namespace {

// A serial text as the module keeps it: 16 bytes, four words each stored big-endian.
std::array<int32_t, 4> serialWords(const QString &text)
{
    // Longer text is cut and shorter text padded with zero bytes, so the loop below can read 16
    // bytes. "LM95" becomes the word 0x4C4D3935.
    QByteArray bytes = text.toLatin1().left(16);
    bytes.resize(16, '\0');
    std::array<int32_t, 4> words{};
    for (int w = 0; w < 4; ++w) {
        uint32_t value = 0;
        for (int b = 0; b < 4; ++b)
            value = (value << 8) | uint8_t(bytes[w * 4 + b]);
        words[w] = int32_t(value);
    }
    return words;
}

// Replaces out with the key's comma-separated numbers, all or nothing: a wrong count or one bad
// number leaves out untouched and adds a warning. A missing or empty key changes nothing and gives
// no warning.
template<size_t N>
void readList(const IniFile &file, const QString &section, const QString &key, std::array<int32_t, N> &out,
              QStringList &warnings)
{
    const QString text = file.getString(section, key, QString(), 4096);
    if (text.isEmpty())
        return;
    const QStringList parts = text.split(u',');
    std::array<int32_t, N> values{};
    bool ok = parts.size() == qsizetype(N);
    for (qsizetype i = 0; ok && i < parts.size(); ++i)
        values[size_t(i)] = parts[i].trimmed().toInt(&ok);
    if (ok)
        out = values;
    else
        warnings.append(QStringLiteral("[%1] %2: not %3 numbers").arg(section, key).arg(N));
}

// Where an item's ints live; an empty span for an unknown item.
template<typename Module>
auto itemSpan(Module &m, int32_t item)
{
    using Int = std::conditional_t<std::is_const_v<Module>, const int32_t, int32_t>;
    // The span points into m, so it must not outlive it; a const module yields a span of const
    // ints, which lets get and set share this table.
    switch (item) {
    case 0: return std::span<Int>(m.serial);
    case 99: return std::span<Int>(&m.version, 1);
    case 199: return std::span<Int>(&m.defaultVersion, 1);
    case 100: return std::span<Int>(m.position);
    case 200: return std::span<Int>(m.defaultPosition);
    case 70: return std::span<Int>(m.galvo);
    case 170: return std::span<Int>(m.defaultGalvo);
    case 110: return std::span<Int>(m.power);
    case 210: return std::span<Int>(m.defaultPower);
    default:
        // Item 111 is power[1] and item 126 is power[16]; slot 0, the DPI, is reached through item
        // 110 with a count of 1.
        if (item >= 111 && item <= 126)
            return std::span<Int>(&m.power[size_t(item - 110)], 1);
        return std::span<Int>();
    }
}

// Size 0 marks an unknown item. A negative count turns into a huge size_t and so matches no
// record.
bool countFits(int32_t item, size_t size, int32_t count)
{
    // The power tables also take their DPI alone.
    return size > 0 && (size_t(count) == size || ((item == 110 || item == 210) && count == 1));
}

} // namespace

SimLaserModule SimLaserModule::read(const IniFile &file, const QString &section, QStringList &warnings)
{
    SimLaserModule m;
    m.serial = serialWords(file.getString(section, QStringLiteral("LaserSerial"), QStringLiteral("LM95-SIM-0000001"), 64));
    bool ok = false;
    const int version = file.getString(section, QStringLiteral("LaserVersion"), QStringLiteral("2"), 16).toInt(&ok);
    m.version = ok ? version : 2;
    // These values must be in place before the readList calls, which leave their target alone when
    // a key is missing.
    m.position = {150, 0, 0, 0};
    m.galvo = {0, 0, 10000, 10000, 10000, 10000, 0, 10000, 10000, 10000, 10000};
    // 600 DPI in use; per pair the 600 and 1200 DPI values: level, text, line, image 1
    // and 2 powers, text, line and image speeds.
    m.power = {600, 1, 1, 47, 35, 66, 66, 200, 200, 122, 98, 500, 400, 500, 400, 300, 250};
    readList(file, section, QStringLiteral("LaserPosition"), m.position, warnings);
    readList(file, section, QStringLiteral("LaserGalvo"), m.galvo, warnings);
    readList(file, section, QStringLiteral("LaserPower"), m.power, warnings);
    // Copied after the file was read, so a value set in the file becomes the default too.
    m.defaultVersion = m.version;
    m.defaultPosition = m.position;
    m.defaultGalvo = m.galvo;
    m.defaultPower = m.power;
    return m;
}

SdkResult SimLaserModule::get(int32_t item, int32_t *values, int32_t count) const
{
    const auto span = itemSpan(*this, item);
    // The count is checked before the pointer, so a call wrong in both gets InvalidParam.
    if (!countFits(item, span.size(), count))
        return SdkCode::InvalidParam;
    if (!values)
        return SdkCode::InvalidBufPointer;
    std::copy_n(span.begin(), count, values);
    return SdkCode::Success;
}

SdkResult SimLaserModule::set(int32_t item, const int32_t *values, int32_t count, QString &details)
{
    // Filled before the checks, so a refused write still leaves its item and count in the text.
    details = QStringLiteral("item=%1, count=%2").arg(item).arg(count);
    // Covers the serial and the default records 170, 199, 200 and 210; a new item numbered 170 or
    // higher would be read-only as well.
    const bool readOnly = item == 0 || item >= 170;
    auto span = itemSpan(*this, item);
    if (readOnly || !countFits(item, span.size(), count))
        return SdkCode::InvalidParam;
    if (!values)
        return SdkCode::InvalidBufPointer;
    QStringList written;
    for (int32_t i = 0; i < count; ++i)
        written.append(QString::number(values[i]));
    details += QStringLiteral(", values=") + written.join(u',');
    // The count check has already made sure that values[0] exists. The write succeeds but returns
    // before the copy, so the version stays as it was.
    if (item == 99 && values[0] == 0) {
        details += QStringLiteral(", set-up ended");
        return SdkCode::Success;
    }
    // Item 110 with a count of 1 replaces just the DPI in power[0]; the other 16 slots keep their
    // values.
    std::copy_n(values, count, span.begin());
    return SdkCode::Success;
}
