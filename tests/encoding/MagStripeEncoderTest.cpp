// The magnetic track text a card gets from the layout and the job's values, the values
// a track cannot hold, and the hexadecimal pairs of a bit-mode track.

#include "encoding/MagStripeEncoder.h"

#include <gtest/gtest.h>

namespace {

// A track whose cells hold "<start><group of length bound to field 7><end>".
MagTrackRecord trackWithGroup(int trackNumber, int length, bool fill, char16_t start, char16_t end)
{
    MagTrackRecord track(trackNumber, MagTrack::DefaultCellCounts[size_t(trackNumber)]);
    track.enabled = 1;
    track.fillFlag = fill ? 1 : 0;
    track.fillCharacter = 'F';
    track.cells[0].character = start;
    EXPECT_EQ(track.GroupCells(1, length), 1);
    track.cells[1].fieldId = 7;
    track.cells[size_t(length + 1)].character = end;
    track.fieldCopies.emplace_back(7, QStringLiteral("ID"), QStringLiteral("design"));
    return track;
}

TEST(MagStripe, TrackTextFromTheLayoutAndTheJobsValue)
{
    struct Case
    {
        const char *name;
        int track;
        bool fill;
        const char16_t *value; // nullptr: the job has no such field
        const char16_t *expected;
    };
    const Case cases[] = {
        {"track 1 values are upper-cased and padded with a blank", MagTrack::Iso1, false, u"ab1", u"%AB1   ?"},
        {"the track's fill character pads when it has one", MagTrack::Iso1, true, u"ab", u"%ABFFFF?"},
        {"blanks in a track 2 value become 0", MagTrack::Iso2, false, u"12 3", u";120300?"},
        {"track 3 pads with 0 without a fill", MagTrack::Iso3, false, u"9", u";900000?"},
        {"a value longer than its group is cut to it", MagTrack::Iso2, false, u"12345678", u";123456?"},
        {"the JIS track pads with a blank", MagTrack::Jis, false, u"x", u"\x7Fx     \x7F"},
        {"a field the job lacks keeps the design's value", MagTrack::Iso1, false, nullptr, u"%design?"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const MagTrackRecord track = trackWithGroup(c.track, 6, c.fill, c.track == MagTrack::Jis ? u'\x7F' : c.track == MagTrack::Iso1 ? u'%' : u';',
                                                    c.track == MagTrack::Jis ? u'\x7F' : u'?');
        MagStripe::JobValues values = {{QStringLiteral("OTHER"), QStringLiteral("zzz")}};
        if (c.value)
            values.emplace_back(QStringLiteral("ID"), QString::fromUtf16(c.value));
        EXPECT_EQ(MagStripe::GetTrackValue(track, values), QString::fromUtf16(c.expected));
    }
}

TEST(MagStripe, ATrackTextIsCutAtTheTrackLength)
{
    MagTrackRecord track(MagTrack::Iso2, 60); // more cells than track 2 holds
    track.enabled = 1;
    for (_tagMagCellInfoProperty &cell : track.cells)
        cell.character = u'5';
    EXPECT_EQ(MagStripe::GetTrackValue(track, {}), QString(37, u'5'));
}

// A job value an enabled track cannot hold is found before anything is written, with the
// field and the first refused character; what the track writes of the value counts (cut
// to the group, upper-cased on track 1, blanks as '0' on tracks 2 and 3). Fault guarded:
// letters on the numeric track 2 went to the printer and failed at the read-back with no
// word of which field or character.
TEST(MagStripe, AValueTheTrackCannotHoldIsNamed)
{
    struct Case
    {
        const char *name;
        int track;
        bool enabled;
        const char16_t *value;
        char16_t refused; // 0: none
    };
    const Case cases[] = {
        {"letters on track 2", MagTrack::Iso2, true, u"12A4", u'A'},
        {"a sentinel on track 3", MagTrack::Iso3, true, u"12?", u'?'},
        {"blanks on track 2 are written as 0", MagTrack::Iso2, true, u"12 34", 0},
        {"lower case on track 1 is written upper-cased", MagTrack::Iso1, true, u"kalvio", 0},
        {"a sentinel on track 1", MagTrack::Iso1, true, u"AB%", u'%'},
        {"what lies past the group is not written", MagTrack::Iso2, true, u"123456XYZ", 0},
        {"a track that is off writes nothing", MagTrack::Iso2, false, u"ABC", 0},
        {"the JIS track takes letters", MagTrack::Jis, true, u"Kalvio", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MsInfo info;
        for (MagTrackRecord &track : info.tracks) {
            if (track.trackNumber != c.track)
                continue;
            track = trackWithGroup(c.track, 6, false, u'0', u'0');
            track.enabled = c.enabled ? 1 : 0;
        }
        const MagStripe::JobValues values = {{QStringLiteral("OTHER"), QStringLiteral("zzz")},
                                             {QStringLiteral("ID"), QString::fromUtf16(c.value)}};
        const auto found = MagStripe::FindUnwritableValue(info, values);
        if (!c.refused) {
            EXPECT_FALSE(found.has_value());
            continue;
        }
        ASSERT_TRUE(found.has_value());
        EXPECT_EQ(found->field, QStringLiteral("ID"));
        EXPECT_EQ(found->value, QString::fromUtf16(c.value));
        EXPECT_EQ(found->trackNumber, c.track);
        EXPECT_EQ(found->character, QChar(c.refused));
    }
}

TEST(MagStripe, HexPairsToBytes)
{
    struct Case
    {
        const char *text;
        int count;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"A01F", 8, {0xA0, 0x1F}},
        {"A0 1F 7E", 8, {0xA0, 0x1F, 0x7E}},
        {"a0", 8, {0x00}},       // lower case counts as 0
        {"A01F7E", 2, {0xA0, 0x1F}}, // stops after count bytes
        {"A01", 8, {0xA0}},      // a half pair is not a byte
        {"", 8, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        uint8_t bytes[8] = {};
        const int count = MagStripe::HexPairsToBytes(QString::fromLatin1(c.text), c.count, bytes);
        EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + count), c.bytes);
    }
}

} // namespace
