/*
 * Writes the enabled magnetic tracks of an MS_INFO and reads them back to confirm the write.
 * GetTrackValue merges the job's values into a track's text; two queue functions, one per SDK
 * table, bring the card to the magnetic module, hand over the texts, write once per coercivity
 * pass and compare what comes back. Both rely on the station's shared state: SDK calls take its
 * mutex, and cardModule records where the card is. FindUnwritableValue touches no device, so it
 * can run beforehand to find a value with a character its track refuses.
 */
#include "MagStripeEncoder.h"

#include "document/DesignState.h"
#include "document/FieldList.h"
#include "foundation/ProgramLog.h"
#include "foundation/PromptService.h"
#include "platform/win/AnsiCodePage.h"
#include "printer/VantaComm2Table.h"
#include "printer/VantaComm60Table.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace MagStripe {

// Trailing blanks and NULs of the written text may be missing from the answer, but nothing else
// may. For a written "AB" plus two blanks, the answers "AB" and "AB" plus one blank match; "A" is
// too short, and five characters are too many. An empty answer fails even when the written text is
// all blanks.
bool jisReadBackMatches(const QString &written, const QString &read)
{
    qsizetype meaningful = written.size();
    while (meaningful > 0 && (written[meaningful - 1] == u' ' || written[meaningful - 1] == u'\0'))
        --meaningful;
    if (read.isEmpty() || read.size() < meaningful || read.size() > written.size())
        return false;
    return written.left(read.size()) == read;
}

namespace {

constexpr int kPositionJis = 3;
// The wait comes before each try, so a card that does not come back costs five waits of one second
// before the read-back is given up.
constexpr int kCardWaitTries = 5;
constexpr int kCardWaitMs = 1000;

// The write passes of the VantaComm2 writer by coercivity (Low, High, Super, Auto): the
// flags of each pass, for the other device types and for device types 2 and 4.
const std::vector<int> kComm2Passes[2][4] = {
    {{0}, {0x10}, {0x20}, {0, 0x10, 0x20}},
    {{0}, {0x10}, {0, 0x10}, {0, 0x10}},
};
// The VANTA60's coercivity values by coercivity, one pass each.
const std::vector<int> kVanta60Coercivities[4] = {{200}, {600}, {800}, {200, 600, 800}};

bool isDigitTrack(const MagTrackRecord &track)
{
    return track.trackNumber == MagTrack::Iso2 || track.trackNumber == MagTrack::Iso3;
}

QChar paddingOf(const MagTrackRecord &track)
{
    // An explicit fill character wins, even on a digit track.
    if (track.fillFlag)
        return QChar(char16_t(track.fillCharacter));
    return isDigitTrack(track) ? QChar(u'0') : QChar(u' ');
}

int trackLength(const MagTrackRecord &track)
{
    switch (track.trackNumber) {
    case MagTrack::Iso1:
        return TrackLengths[0];
    case MagTrack::Iso2:
        return TrackLengths[1];
    case MagTrack::Iso3:
        return TrackLengths[2];
    default:
        return TrackLengths[kPositionJis];
    }
}

// Runs one SDK call under the engine's SDK lock.
template<typename Call>
SdkResult locked(MagStripeStation &station, Call call)
{
    // Held for this one call only: the waits and the Retry question run between calls, with the
    // mutex released. The callable must not call locked() again, as the mutex would be taken
    // twice.
    std::lock_guard lock(*station.sdkMutex);
    return call();
}

void sleep(MagStripeStation &station, int milliseconds)
{
    if (station.sleepMs)
        station.sleepMs(milliseconds);
}

// The Retry question after a failed read-back; true for Retry.
bool askRetry(MagStripeStation &station)
{
    if (station.busyOff)
        station.busyOff();
    return Prompts::show(PromptKind::ErrorOkCancel, QStringLiteral("M0117")) == PromptButton::Ok;
}

QString bufferText(const QByteArray &buffer)
{
    QString text;
    // Each byte gives one character, with NUL shown as a blank, so the text is as long as the
    // buffer and the padding stays visible in the log.
    for (char c : buffer)
        text.append(c == 0 ? QChar(u' ') : QChar(char16_t(uint8_t(c))));
    return text;
}

// A hexadecimal track text as bytes, case and blanks aside.
QByteArray hexBytes(const QByteArray &text)
{
    // The track buffers are padded with NULs, so the text ends at the first one. Upper case is
    // required because HexPairsToBytes reads a lower-case digit as 0.
    const QString upper = QString::fromLatin1(text.constData(), qsizetype(strnlen(text.constData(), size_t(text.size()))))
                              .toUpper();
    QByteArray bytes(upper.size() / 2 + 1, '\0');
    bytes.resize(HexPairsToBytes(upper, int(bytes.size()), reinterpret_cast<uint8_t *>(bytes.data())));
    return bytes;
}

void logResult(const QString &tag, const std::array<QString, 4> &read, const std::array<QString, 4> &written)
{
    Utils::EncoderLog(tag, u"==================== ENCODING RESULT ====================");
    for (int i = 0; i < 4; ++i)
        Utils::EncoderLog(tag, u"[%d] Read : %s, Write : %s", i, read[size_t(i)], written[size_t(i)]);
}

} // namespace

// Builds the track's text in two steps: BuildTrackData gives the text from copies of the track's
// fields, then the job's values overwrite the cell groups of their fields. A field without a job
// value keeps what the first step produced.
QString GetTrackValue(const MagTrackRecord &track, const JobValues &values)
{
    const QString tag = QStringLiteral("PrintProcess::GetTrackValue");
    // The job's values of the fields bound to this track.
    std::vector<std::pair<const CGFld *, QString>> bound;
    for (const CGFld &field : track.fieldCopies) {
        // The first value with the field's name wins; later duplicates are ignored.
        for (const auto &[name, value] : values) {
            if (name != field.name)
                continue;
            bound.emplace_back(&field, TrackValueOf(track.trackNumber, value));
            break;
        }
    }

    DesignState design;
    // The design receives its own copies, so building the text leaves the track record as it was.
    for (const CGFld &field : track.fieldCopies)
        FieldList::add(design, createOwned<CGFld>(field));
    QString text = track.BuildTrackData(design).left(trackLength(track));
    if (const qsizetype end = text.indexOf(QChar(u'\0')); end >= 0)
        text.truncate(end);
    Utils::EncoderLog(tag, u"Track String = %s", text);

    const QChar padding = paddingOf(track);
    for (const auto &[field, value] : bound) {
        for (const _tagMagCellInfoProperty &cell : track.cells) {
            // Only the first cell of a group passes, so a value is placed once per group and not
            // once per cell.
            if (cell.fieldId != field->id || cell.groupStart != cell.index)
                continue;
            const int length = std::max<int>(cell.groupLength, 1);
            // The value is cut or padded to exactly the group's length, so its neighbours do not
            // shift. With index 3, length 5 and padding 0, the value "42" becomes "42000" and
            // fills positions 3 to 7; a text of two characters is first extended to eight.
            const QString filled = value.left(length).leftJustified(length, padding);
            if (text.size() < cell.index + length)
                text = text.leftJustified(cell.index + length, padding);
            text.replace(cell.index, length, filled);
        }
    }
    // A group near the end can push the text past the track's length, so it is cut a second time.
    text.truncate(trackLength(track));
    Utils::EncoderLog(tag, u"Convert String = %s", text);
    return text;
}

// Walks the groups that GetTrackValue would fill, matching job values by field name, and returns
// the first refusal in track and cell order. Disabled tracks, cells without a known field and
// fields without a job value are passed over; no result means nothing was refused.
std::optional<UnwritableValue> FindUnwritableValue(const MsInfo &info, const JobValues &values)
{
    for (const MagTrackRecord &track : info.tracks) {
        if (!track.enabled)
            continue;
        for (const _tagMagCellInfoProperty &cell : track.cells) {
            if (cell.fieldId < 0 || cell.groupStart != cell.index)
                continue;
            const auto field = std::find_if(track.fieldCopies.cbegin(), track.fieldCopies.cend(),
                                            [&cell](const CGFld &f) { return f.id == cell.fieldId; });
            if (field == track.fieldCopies.cend())
                continue;
            const auto value = std::find_if(values.cbegin(), values.cend(),
                                            [&field](const auto &v) { return v.first == field->name; });
            if (value == values.cend())
                continue;
            const QChar refused = UnwritableTrackChar(track.trackNumber, value->second, cell.groupLength);
            if (!refused.isNull())
                return UnwritableValue{field->name, value->second, track.trackNumber, refused};
        }
    }
    return std::nullopt;
}

// Reads up to count bytes and returns how many were stored. One blank after a pair is skipped, and
// a last single digit is dropped: "4F 1A" gives 4F and 1A, "4F 1" gives only 4F. A character other
// than 0-9 or A-F counts as 0, so callers pass upper-case text.
int HexPairsToBytes(QStringView text, int count, uint8_t *bytes)
{
    auto nibble = [](QChar c) -> uint8_t {
        const char16_t u = c.unicode();
        if (u >= u'0' && u <= u'9')
            return uint8_t(u - u'0');
        if (u >= u'A' && u <= u'F')
            return uint8_t(u - u'A' + 10);
        return 0;
    };
    int written = 0;
    qsizetype i = 0;
    while (written < count && i + 1 < text.size()) {
        bytes[written++] = uint8_t(nibble(text[i]) << 4 | nibble(text[i + 1]));
        i += 2;
        if (i < text.size() && text[i] == u' ')
            ++i;
    }
    return written;
}

// Fills the buffer without changing its size, so the unused end stays NUL. Plain text is stored in
// the ANSI code page and cut at the buffer's end; in bit mode the text is a row of 0 and 1
// characters, stored as hexadecimal digits, and one that does not fit is refused instead of cut.
bool BuildTrackBuffer(MagStripeStation &station, const QString &text, int density, bool bitMode, QByteArray &buffer)
{
    buffer.fill('\0');
    if (!bitMode) {
        const QByteArray bytes = AnsiCodePage::fromUnicode(text);
        std::memcpy(buffer.data(), bytes.constData(), size_t(std::min(bytes.size(), buffer.size())));
        return true;
    }
    int32_t maximum = 0;
    VantaComm2Table &table = *station.comm2;
    // The limit depends on the density and is compared with the number of bits, not with the
    // number of hexadecimal digits.
    if (locked(station, [&] { return table.callDevice(table.m_pfnMagBitModeGetMaxSize2, density, &maximum); }) != 0 ||
        maximum < text.size())
        return false;
    // Rounds up to whole bytes, first character in the highest bit, missing bits 0: "1010000011"
    // takes two bytes, A0 and C0, and is stored as "A0C0".
    QByteArray packed((text.size() + 7) / 8, '\0');
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'1')
            packed[i / 8] = char(uint8_t(packed[i / 8]) | uint8_t(0x80 >> (i % 8)));
    }
    const QByteArray hex = packed.toHex().toUpper();
    if (hex.size() > buffer.size())
        return false;
    std::memcpy(buffer.data(), hex.constData(), size_t(hex.size()));
    return true;
}

// Loads all four track buffers once, then runs the coercivity's passes, each a write followed by a
// read-back. Success needs every pass to succeed; after a failed one the remaining passes are only
// logged. The log's summary of read and written texts appears on success alone.
SdkResult Vanta_MS_Encoding_QueueType(MagStripeStation &station, const MsInfo &info, const JobValues &values)
{
    const QString tag = QStringLiteral("Vanta_MS_Encoding_QueueType");
    VantaComm2Table &table = *station.comm2;
    const bool bitMode = info.bitMode != 0;

    std::array<bool, 4> write{};
    int mask = 0;
    for (int i = 0; i < 4; ++i) {
        write[size_t(i)] = info.tracks[size_t(i)].enabled != 0;
        if (write[size_t(i)])
            mask |= TrackMasks[i];
    }
    // A coercivity the printer has no pass for writes nothing: that is no success.
    if (info.coercivity < 0 || info.coercivity > 3) {
        Utils::EncoderLog(tag, u"Coercivity %d is not one the printer knows", info.coercivity);
        return EncodingFailed;
    }

    bool moved = true;
    // cardModule changes only after a successful move, so it keeps naming the module the card is
    // really in. A failed move is acted on further down, before any track data is handed over.
    if (*station.cardModule != station.magneticModule) {
        moved = locked(station, [&] { return table.callDevice(table.m_pfnMove, 1); }) == 0;
        if (moved)
            *station.cardModule = station.magneticModule;
    }

    // The JIS track travels as UTF-16, two bytes a character, hence the doubled size here and in
    // the SDK calls.
    std::array<QByteArray, 4> buffers = {QByteArray(TrackLengths[0], '\0'), QByteArray(TrackLengths[1], '\0'),
                                         QByteArray(TrackLengths[2], '\0'), QByteArray(TrackLengths[3] * 2, '\0')};
    std::array<QString, 4> written;
    for (int i = 0; i < 3; ++i) {
        if (!write[size_t(i)])
            continue;
        const MagTrackRecord &track = info.tracks[size_t(i)];
        written[size_t(i)] = GetTrackValue(track, values);
        if (!BuildTrackBuffer(station, written[size_t(i)], track.density, bitMode, buffers[size_t(i)])) {
            // A track left out would be reported as written.
            Utils::EncoderLog(tag, u"Track %d does not fit the printer in bit mode", i + 1);
            return EncodingFailed;
        }
    }
    if (write[kPositionJis]) {
        // This track skips BuildTrackBuffer, so bit mode does not change its content; the cut to
        // the track's length keeps the copy inside the buffer.
        written[kPositionJis] = GetTrackValue(info.tracks[kPositionJis], values).left(TrackLengths[kPositionJis]);
        std::memcpy(buffers[kPositionJis].data(), written[kPositionJis].utf16(), size_t(written[kPositionJis].size()) * 2);
    }
    // A job with all four tracks enabled is refused here, as is one whose card did not reach the
    // module.
    const bool allFour = std::all_of(write.cbegin(), write.cend(), [](bool on) { return on; });
    if (allFour || !moved)
        return EncodingFailed;

    for (int i = 0; i < 3; ++i)
        Utils::EncoderLog(tag, u"Set %d = %s", i + 1, bufferText(buffers[size_t(i)]));
    Utils::EncoderLog(tag, u"Set 4 = %s", written[kPositionJis]);

    SdkResult result = locked(station, [&] {
        return table.callDevice(table.m_pfnMagSetAllBufferEx, int32_t(write[0]), buffers[0].data(), TrackLengths[0],
                                int32_t(write[1]), buffers[1].data(), TrackLengths[1], int32_t(write[2]),
                                buffers[2].data(), TrackLengths[2], int32_t(write[3]), buffers[3].data(),
                                TrackLengths[3] * 2);
    });
    // There is no return here: the loop below logs the passes as failed, and this code is the
    // result.
    if (result != 0)
        result = EncodingFailed;

    // Device types 2 and 4 take the second row. Super there means the same two passes as Auto, so
    // it also counts as automatic and asks no Retry question. With type 2, Auto and bit mode, the
    // flags are 0x80 and then 0x90.
    const bool wideOnly = station.deviceType == 2 || station.deviceType == 4;
    const std::vector<int> &passes = kComm2Passes[wideOnly ? 1 : 0][size_t(info.coercivity)];
    const bool automatic = info.coercivity == 3 || (wideOnly && info.coercivity == 2);

    std::array<QString, 4> read;
    bool failed = result != 0; // a failed pass leaves the later ones unwritten
    for (int pass : passes) {
        const int flags = pass | (bitMode ? 0x80 : 0);
        if (failed) {
            Utils::EncoderLog(tag, u"Magnetic Write Fail || Core = %d", flags);
            continue;
        }
        result = locked(station, [&] {
            return table.callDevice(table.m_pfnMagWriteAction2, mask, flags, info.tracks[0].density,
                                    info.tracks[1].density, info.tracks[2].density);
        });
        if (result != 0) {
            failed = true;
            continue;
        }
        // Repeats the read-back until it matches, the user declines, or an automatic job fails its
        // first comparison. Retry does not send the write action again.
        for (;;) {
            SdkResult back = -1;
            for (int attempt = 0; attempt < kCardWaitTries && back != 0; ++attempt) {
                sleep(station, kCardWaitMs);
                back = locked(station, [&] { return table.callDevice(table.m_pfnMove, 1); });
            }
            // New zeroed buffers for each attempt, so data from an earlier read cannot pass the
            // comparison.
            std::array<QByteArray, 4> readBuffers = {QByteArray(TrackLengths[0], '\0'),
                                                     QByteArray(TrackLengths[1], '\0'),
                                                     QByteArray(TrackLengths[2], '\0'),
                                                     QByteArray(TrackLengths[3] * 2, '\0')};
            result = back;
            if (result == 0)
                result = locked(station, [&] { return table.callDevice(table.m_pfnMagReadAction2, mask, bitMode ? 0x80 : 0); });
            if (result == 0) {
                result = locked(station, [&] {
                    return table.callDevice(table.m_pfnMagGetAllBufferEx, int32_t(write[0]), readBuffers[0].data(),
                                            TrackLengths[0], int32_t(write[1]), readBuffers[1].data(), TrackLengths[1],
                                            int32_t(write[2]), readBuffers[2].data(), TrackLengths[2],
                                            int32_t(write[3]), readBuffers[3].data(), TrackLengths[3] * 2);
                });
            }
            for (int i = 0; i < 3; ++i)
                read[size_t(i)] = bufferText(readBuffers[size_t(i)]);
            read[kPositionJis] = QString::fromUtf16(reinterpret_cast<const char16_t *>(readBuffers[kPositionJis].constData()),
                                                    TrackLengths[kPositionJis]);
            if (const qsizetype end = read[kPositionJis].indexOf(QChar(u'\0')); end >= 0)
                read[kPositionJis].truncate(end);
            for (int i = 0; i < 4; ++i)
                Utils::EncoderLog(tag, u"Get %d = %s", i + 1, read[size_t(i)]);
            if (result == 0) {
                for (int i = 0; i < 3; ++i) {
                    if (!write[size_t(i)])
                        continue;
                    // Plain tracks must match over the whole buffer, padding included. In bit mode
                    // the decoded bytes are compared, so a printer answering "a0c0" for "A0C0"
                    // still matches.
                    const bool same = bitMode ? hexBytes(buffers[size_t(i)]) == hexBytes(readBuffers[size_t(i)])
                                              : buffers[size_t(i)] == readBuffers[size_t(i)];
                    if (!same)
                        result = EncodingFailed;
                }
                if (write[kPositionJis] && !MagStripe::jisReadBackMatches(written[kPositionJis], read[kPositionJis]))
                    result = EncodingFailed;
            }
            if (result == 0)
                break;
            Utils::EncoderLog(tag, u"Magnetic Read Fail || Core = %d", flags);
            if (automatic || !askRetry(station))
                break;
            // A failure here only informs the user; the loop's own tries then decide whether the
            // card came back.
            if (locked(station, [&] { return table.callDevice(table.m_pfnMove, 1); }) != 0)
                Prompts::show(PromptKind::Error, QStringLiteral("MAG_CARD_NOT_BACK"));
        }
        failed = result != 0;
    }
    if (result == 0) {
        // Replaces the texts with the buffers' content, so that in bit mode the log compares
        // hexadecimal digits with hexadecimal digits.
        for (int i = 0; i < 3; ++i)
            written[size_t(i)] = bufferText(buffers[size_t(i)]);
        logResult(tag, read, written);
    }
    return result;
}

// Does the same job through the comm60 table, but hands the tracks over one by one and does so
// again for each coercivity value. A failed move ends it at once. As in the other function, one
// failed value stops the later ones, so Auto needs 200, 600 and 800 all to succeed.
SdkResult Vanta60_MS_Encoding_QueueType(MagStripeStation &station, const MsInfo &info, const JobValues &values)
{
    const QString tag = QStringLiteral("Vanta60_MS_Encoding_QueueType");
    VantaComm60Table &table = *station.comm60;
    const bool bitMode = info.bitMode != 0;

    if (*station.cardModule != station.magneticModule) {
        const int from = *station.cardModule;
        if (locked(station, [&] { return table.callDevice(table.m_pfnCardMove, from, int(station.magneticModule), 0); }) != 0)
            return EncodingFailed;
        *station.cardModule = station.magneticModule;
    }
    const int module = *station.cardModule;

    int flags = bitMode ? 0x80 : 0;
    std::array<bool, 4> write{};
    std::array<QString, 4> written;
    int mask = 0;
    for (int i = 0; i < 4; ++i) {
        const MagTrackRecord &track = info.tracks[size_t(i)];
        if (!track.enabled)
            continue;
        // One such track sets the flag for the whole write, even if its own text turns out empty
        // and it is left out below.
        if (track.standard == 1)
            flags |= 4;
        written[size_t(i)] = GetTrackValue(track, values);
        // An enabled track without text stays out of the mask, so it is neither written nor
        // compared.
        if (written[size_t(i)].isEmpty())
            continue;
        write[size_t(i)] = true;
        mask |= TrackMasks[i];
    }

    if (info.coercivity < 0 || info.coercivity > 3) {
        Utils::EncoderLog(tag, u"Coercivity %d is not one the printer knows", info.coercivity);
        return EncodingFailed;
    }
    const std::vector<int> &coercivities = kVanta60Coercivities[size_t(info.coercivity)];
    const bool automatic = info.coercivity == 3;
    const int readFlags = (bitMode ? 0x80 : 0) | (station.designDeviceType == 7 ? 0x40 : 0);
    // Capacities for the answers, separate from the lengths used for writing; the JIS entry is one
    // above the 69 characters of the track, which is why its answer is cut below.
    constexpr int readLengths[4] = {77, 38, 105, 70};

    SdkResult result = 0;
    std::array<QString, 4> read;
    for (int value : coercivities) {
        if (result != 0)
            break;
        locked(station, [&] { return table.callDevice(table.m_pfnSetEncConfig, module, 0, value); });
        for (int i = 0; i < 4; ++i)
            Utils::EncoderLog(tag, u"bTrack%d = %d", i + 1, int(write[size_t(i)]));
        for (int i = 0; i < 4; ++i) {
            if (!write[size_t(i)])
                continue;
            const QByteArray text = AnsiCodePage::fromUnicode(written[size_t(i)]);
            locked(station, [&] {
                return table.callDevice(table.m_pfnSetEncBuffer, module, TrackIds[i], TrackLengths[i], text.constData());
            });
            Utils::EncoderLog(tag, u"Set %d = %s", i + 1, written[size_t(i)]);
        }
        result = locked(station, [&] { return table.callDevice(table.m_pfnWriteEncoder, module, mask, flags); });
        if (result != 0)
            break;
        for (;;) {
            SdkResult back = -1;
            for (int attempt = 0; attempt < kCardWaitTries && back != 0; ++attempt) {
                sleep(station, kCardWaitMs);
                back = locked(station, [&] { return table.callDevice(table.m_pfnCardMoveSensor, module, 0, 0, 0); });
            }
            result = back;
            if (result == 0) {
                locked(station, [&] { return table.callDevice(table.m_pfnReadEncoder, module, mask, readFlags); });
                result = locked(station, [&] { return table.callDevice(table.m_pfnFetchEncoder, module, mask); });
            }
            for (int i = 0; i < 4; ++i) {
                // Cleared first, so a failed attempt cannot leave an older text to be compared or
                // logged.
                read[size_t(i)].clear();
                if (!write[size_t(i)] || result != 0)
                    continue;
                QByteArray buffer(readLengths[i], '\0');
                int32_t length = readLengths[i];
                // The length comes back from the SDK and is clamped to the buffer before use. If
                // the call fails, the text stays empty and the comparison fails, because a track
                // in the mask has a non-empty written text.
                if (locked(station, [&] {
                        return table.callDevice(table.m_pfnGetEncBuffer, module, TrackIds[i], &length, buffer.data());
                    }) == 0)
                    read[size_t(i)] = QString::fromLatin1(buffer.constData(), std::clamp<qsizetype>(length, 0, buffer.size()));
                // The JIS track holds 69 characters; a longer answer is cut there.
                if (i == kPositionJis)
                    read[size_t(i)].truncate(TrackLengths[kPositionJis]);
                if (const qsizetype end = read[size_t(i)].indexOf(QChar(u'\0')); end >= 0)
                    read[size_t(i)].truncate(end);
                Utils::EncoderLog(tag, u"Get %d = %s", i + 1, read[size_t(i)]);
            }
            if (result == 0) {
                for (int i = 0; i < 4; ++i) {
                    // The match is exact apart from letter case in bit mode. The JIS track gets no
                    // allowance for missing trailing blanks here.
                    const bool same = bitMode ? read[size_t(i)].compare(written[size_t(i)], Qt::CaseInsensitive) == 0
                                              : read[size_t(i)] == written[size_t(i)];
                    if (write[size_t(i)] && !same)
                        result = EncodingFailed;
                }
            }
            if (result == 0)
                break;
            Utils::EncoderLog(tag, u"Magnetic Read Fail || Core = %d", value);
            // An automatic job gives up without asking; otherwise Retry repositions the card and
            // reads again, without a new write.
            if (automatic || !askRetry(station))
                break;
            if (locked(station, [&] { return table.callDevice(table.m_pfnCardMovePosition, module, 1); }) != 0)
                Prompts::show(PromptKind::Error, QStringLiteral("MAG_CARD_NOT_BACK"));
        }
    }
    if (result == 0)
        logResult(tag, read, written);
    return result;
}

} // namespace MagStripe
