/*
 * Checks the stored form of card objects byte for byte, and how damaged or older records are read.
 * Fill helpers set an element's fields, and matching byte builders spell out by hand the record
 * those fields should give, so each pair must change together. Objects go through store, which
 * writes at the program's file version, and load, which reads at a chosen version and keeps the
 * reader's outcome beside the object. Tests compare stored bytes, read them back, and usually
 * store the result again. Design fields follow the same pattern but use the archive directly, as
 * they take no design state.
 */
#include "StoredBytes.h"

#include "document/CGBar.h"
#include "document/CGFld.h"
#include "document/CGImg.h"
#include "document/CGRRect.h"
#include "document/CGTrack.h"
#include "document/CGTxt.h"
#include "document/CWObj.h"
#include "document/CardObjectFactory.h"
#include "document/DesignState.h"

#include "platform/archive/Archive.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Switches for the parts of the base record that not every version stores. The defaults give the
// newest layout; the tests of older versions pass {true, false, false}, which keeps the rotation
// and leaves out the laser words and the extension.
struct Layout {
    bool rotation = true;
    bool laser = true;
    bool extension = true;
};

// Versions whose layouts differ: 1.0.7 has 16-bit image scales and a barcode index, 1.0.12 has
// 32-bit scales but no opacity yet, and 1.0.24 still has no laser words in the base.
const ArchiveVersion V1_0_7 = makeVersion(1, 0, 7);
const ArchiveVersion V1_0_12 = makeVersion(1, 0, 12);
const ArchiveVersion V1_0_24 = makeVersion(1, 0, 24);

// Every base field distinct: side 1, panel 2, frame 10,20 300 x 150, rotation 90,
// flip X, laser values and a reserved word.
void fillBase(CGBase &e)
{
    e.side = 1;
    e.panel = 2;
    e.x = 10;
    e.y = 20;
    e.width = 300;
    e.height = 150;
    e.rotation = 90;
    e.lineStyle = 3;
    e.lineWidth = 4;
    e.lineColor = 0x00112233;
    e.fill = 1;
    e.fillColor = 0x00445566;
    e.fillTransparency = 40;
    // The two flips differ, so a reader or writer that swapped them would be noticed.
    e.flipX = 1;
    e.flipY = 0;
    e.laserPower = 50;
    e.laserSpeed = 7;
    e.laserAngle = -25;
    e.reservedBlock[3] = 9;
    e.fixed = 1;
    e.group = 5;
}

// Gives the bytes that fillBase's values should produce, in stored order. Any value changed there
// must be changed here too. The object type number that precedes the base in a record is left to
// the caller.
StoredBytes baseBytes(std::int32_t kindTag, Layout layout = {})
{
    StoredBytes b;
    b.i32(kindTag).u8(1).u8(2).i32(10).i32(20).i32(300).i32(150);
    if (layout.rotation)
        b.i32(90);
    // Widths are part of the check: line style and width take 16 bits, the fill switch 32 bits,
    // and transparency and both flips one byte each.
    b.u16(3).u16(4).i32(0x00112233).i32(1).i32(0x00445566).u8(40).u8(1).u8(0);
    if (layout.laser) {
        // The zero between speed 7 and angle -25 is a word that fillBase does not set, so it must
        // be written as zero.
        b.i32(50).i32(7).i32(0).i32(-25).zeros(12);
        // Twelve zero bytes are words 0 to 2 of the reserved block, so the 9 falls on
        // reservedBlock[3]; 36 more bytes finish the block.
        b.zeros(12).i32(9).zeros(36);
    }
    // The extension holds the fixed flag and group 5, then 98 spare words, 392 bytes, which must
    // be zero.
    if (layout.extension)
        b.i32(1).i32(5).zeros(98 * 4);
    return b;
}

void fillText(CGTxt &t)
{
    t.marginLeft = 5;
    t.marginTop = 6;
    t.marginRight = 7;
    t.marginBottom = 8;
    t.alignment = 0x21;
    t.textOptions = 5;
    t.fontSize = 14;
    t.styleBits = 0x5;
    t.textColor = 0x00102030;
    t.setFaceName(QStringLiteral("Arial"));
    t.fieldId = 3;
    t.text = QStringLiteral("Hi");
}

StoredBytes textBytes()
{
    StoredBytes b;
    b.u16(5).u16(6).u16(7).u16(8).u8(0x21).i32(5).i32(14).u8(0x5).i32(0x00102030);
    // The face name takes 32 UTF-16 units whatever its length, while the text is preceded by its
    // length. That 2 counts units, not bytes: "Hi" takes four bytes.
    b.fixed(QStringLiteral("Arial"), 32).i32(3).i32(2).utf16(QStringLiteral("Hi"));
    return b;
}

// A real PNG, as reading the element back decodes it: 480 x 640, which the element's
// quarter turn makes the stored 640 x 480.
const QByteArray &pictureBytes()
{
    // Encoded once and then shared, so the picture put into the element and the one in the
    // expected record are the same bytes with the same length.
    static const QByteArray png = [] {
        QImage image(480, 640, QImage::Format_RGB32);
        image.fill(qRgb(40, 90, 160));
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        // The format has to be named, because a buffer has no file suffix from which Qt could
        // choose one.
        image.save(&buffer, "PNG");
        return bytes;
    }();
    return png;
}

void fillImage(CGImg &i)
{
    i.radius = 30;
    i.pixelWidth = 640;
    i.pixelHeight = 480;
    i.scaleX = 5000;
    i.scaleY = 6000;
    i.contrast = -10;
    i.brightness = 20;
    i.grey = 1;
    i.findPortrait = 0;
    i.autoEffect = 1;
    i.alignment = 0x34;
    i.offsetX = 7;
    i.offsetY = -3;
    i.zoomMethod = 3;
    i.opacity = 80;
    i.fieldId = 2;
    i.setFileName(QStringLiteral("a.png"));
    i.raw = pictureBytes();
}

// The image fields after the base part (and radius), in the newest layout.
StoredBytes imageBytes()
{
    StoredBytes b;
    // Contrast is stored in 16 bits, so -10 is masked to 65526 and must come back as a negative
    // number.
    b.i32(640).i32(480).i32(5000).i32(6000).u16(-10 & 0xFFFF).u16(20).i32(1).i32(0).i32(1);
    // Neither fill helper sets the 16777215 or the zeros on either side of the opacity 80, so
    // these are the values a newly made element must write by itself.
    b.u16(0x34).i32(7).i32(-3).u8(3).i32(16777215).i32(0).u8(80).i32(0).i32(2);
    // Both the name and the picture are preceded by a length: the name's in UTF-16 units (5), the
    // picture's in bytes.
    b.i32(5).utf16(QStringLiteral("a.png")).i32(std::int32_t(pictureBytes().size())).raw(pictureBytes());
    return b;
}

void fillBarcode(CGBar &b)
{
    b.typeTag = BarcodeTag::fromBytes("  EDOCRQ");
    b.size = 20;
    b.flags = 0x21000001;
    b.option1 = 5;
    b.option2 = -2;
    b.barColor = 0x00FF0000;
    b.fieldId = -1;
    b.data = QStringLiteral("123");
    b.setPostalCode(QStringLiteral("12345"));
}

StoredBytes barcodeBytes()
{
    StoredBytes b;
    // The tag is stored as eight raw bytes with no length in front, its leading spaces included.
    // Option 2 takes 16 bits, so -2 becomes 65534.
    b.raw(QByteArray("  EDOCRQ", 8)).i32(20).i32(0x21000001).u16(5).u16(-2 & 0xFFFF).i32(0x00FF0000).i32(-1);
    // The data has a length in front, but the postal code fills a fixed 100 units, with zeros
    // after its five digits.
    b.i32(3).utf16(QStringLiteral("123")).fixed(QStringLiteral("12345"), 100);
    return b;
}

// The small rectangle and default line and fill settings are placeholders; a test that cares about
// them sets the element's fields afterwards.
OwnedPtr<CWObj> makeObject(int type)
{
    return CreateCardObject(0, 1, 0, type, RECT{0, 0, 10, 10}, LineSettings{}, FillSettings{});
}

// Stores at the program's own file version. The version is set before the object is serialized,
// because the layout depends on it.
QByteArray store(CWObj &obj, DesignState &state)
{
    ArchiveWriter w;
    w.setFileVersion(ProgramFileVersion);
    Archive ar(w);
    obj.Serialize(ar, state);
    return w.data();
}

// What a read leaves behind once its reader is gone. After load, obj is whatever FromArchive
// returned, which is null for a damaged record, so check it before use.
struct Loaded {
    OwnedPtr<CWObj> obj = makeOwned<CWObj>(nullptr);
    bool ok = false;
    bool atEnd = false;
    QString error;
};

Loaded load(const QByteArray &bytes, ArchiveVersion version, DesignState &state)
{
    ArchiveReader r(bytes);
    // The version must be set before the object is read: it comes from the caller, not from the
    // bytes, and it decides which fields are expected.
    r.setFileVersion(version);
    Archive ar(r);
    Loaded out;
    out.obj = CWObj::FromArchive(ar, state);
    out.ok = r.ok();
    out.atEnd = r.atEnd();
    out.error = r.errorString();
    return out;
}

} // namespace

TEST(CardObjectSerialize, EveryElementTypeWritesTheNewestLayoutAndReadsItBack)
{
    struct Case {
        const char *name;
        int type;
        // The fill functions cast the element down to its own class, so a case's type must match
        // the class its function expects.
        std::function<void(CGBase &)> fill;
        StoredBytes expected;
    };
    const auto baseOnly = [](CGBase &e) { fillBase(e); };
    // The object type at the head of each expected record is a plain number, so a change in the
    // stored numbering fails here even if the constants still agree with each other.
    const std::vector<Case> cases = {
        {"rectangle", ObjectType::Rectangle, baseOnly, StoredBytes().i32(0).append(baseBytes(KindTag::Rectangle))},
        {"rounded rectangle", ObjectType::RoundRect,
         [](CGBase &e) {
             fillBase(e);
             static_cast<CGRRect &>(e).radius = 35;
         },
         StoredBytes().i32(1).append(baseBytes(KindTag::RoundRect)).i32(35)},
        {"oval", ObjectType::Oval, baseOnly, StoredBytes().i32(2).append(baseBytes(KindTag::Oval))},
        {"line", ObjectType::Line, baseOnly, StoredBytes().i32(3).append(baseBytes(KindTag::Line))},
        {"image: rounded part, settings, name and picture bytes", ObjectType::Image,
         [](CGBase &e) {
             fillBase(e);
             fillImage(static_cast<CGImg &>(e));
         },
         StoredBytes().i32(4).append(baseBytes(KindTag::Image)).i32(30).append(imageBytes())},
        {"text: margins to text, face zero-filled", ObjectType::Text,
         [](CGBase &e) {
             fillBase(e);
             fillText(static_cast<CGTxt &>(e));
         },
         StoredBytes().i32(5).append(baseBytes(KindTag::Text)).append(textBytes())},
        {"barcode: tag, options, data and postal code", ObjectType::Barcode,
         [](CGBase &e) {
             fillBase(e);
             fillBarcode(static_cast<CGBar &>(e));
         },
         StoredBytes().i32(6).append(baseBytes(KindTag::Barcode)).append(barcodeBytes())},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DesignState state;
        OwnedPtr<CWObj> obj = makeObject(c.type);
        ASSERT_TRUE(obj && obj->element());
        c.fill(*obj->element());
        const QByteArray written = store(*obj, state);
        EXPECT_EQ(written.toHex(' '), c.expected.data.toHex(' '));

        // A separate state for reading, so that the highest group number checked below comes from
        // the record's group 5 and not from the writing side.
        DesignState readState;
        Loaded back = load(written, ProgramFileVersion, readState);
        ASSERT_TRUE(back.ok) << back.error.toStdString();
        ASSERT_TRUE(back.obj);
        // Reading must use up the whole record: a leftover byte would shift the start of whatever
        // is stored after the object.
        EXPECT_TRUE(back.atEnd);
        EXPECT_EQ(back.obj->objectType(), c.type);
        ASSERT_NE(back.obj->twin(), nullptr);
        EXPECT_EQ(back.obj->twin()->objectType(), c.type);
        EXPECT_EQ(back.obj->track().owner(), back.obj.get());
        EXPECT_EQ(readState.MaxGroupNumber, 5);
        // Storing the object again checks all fields at once: one that was lost or read into the
        // wrong place changes the bytes.
        EXPECT_EQ(store(*back.obj, readState).toHex(' '), written.toHex(' '));
    }
}

TEST(CardObjectSerialize, OlderVersionsReadTheirOwnLayouts)
{
    // Image of 1.0.7: no laser words, 16-bit scales, no portrait or opacity, the radius
    // after reserved value B; the offsets are turned from the displayed corner (flip X,
    // rotation 90): pw = 320, so x = 300 - 7 - 320 = -27, then (y, W - x - pw) = (-3, 7).
    StoredBytes oldImage;
    oldImage.i32(4).append(baseBytes(KindTag::Image, {true, false, false}));
    oldImage.i32(640).i32(480).u16(5000).u16(6000).u16(0).u16(0).i32(0);
    // After the radius 25 come the background, the field number -1, and two zero lengths for an
    // empty name and no picture.
    oldImage.u16(0x34).i32(7).i32(-3).u8(3).i32(16777215).i32(0).i32(25).i32(0).i32(-1).i32(0).i32(0);
    {
        SCOPED_TRACE("image of 1.0.7");
        DesignState state;
        Loaded back = load(oldImage.data, V1_0_7, state);
        ASSERT_TRUE(back.ok) << back.error.toStdString();
        EXPECT_TRUE(back.atEnd);
        auto &img = static_cast<CGImg &>(*back.obj->element());
        EXPECT_EQ(img.scaleX, 5000);
        EXPECT_EQ(img.scaleY, 6000);
        EXPECT_EQ(img.radius, 25);
        // This record stores no opacity, so the image must come out fully opaque rather than at
        // zero.
        EXPECT_EQ(img.opacity, 100);
        // The displayed width is 640 x 5000 / 10000 = 320, and 300 + 27 - 320 = 7, so the stored
        // pair 7, -3 comes back as -3, 7.
        EXPECT_EQ(img.offsetX, -3);
        EXPECT_EQ(img.offsetY, 7);
        EXPECT_EQ(img.laserPower, 0);
        EXPECT_EQ(img.fixed, 0);
    }

    // Barcode of 1.0.7: an index into the older name list and no postal code.
    const auto oldBarcode = [](int index) {
        StoredBytes b;
        b.i32(6).append(baseBytes(KindTag::Barcode, {true, false, false}));
        b.i32(index).i32(12).i32(0).u16(-1 & 0xFFFF).u16(0).i32(0).i32(-1).i32(2).utf16(QStringLiteral("12"));
        return b.data;
    };
    struct OldTag {
        int index;
        const char *tag;
    };
    // Index 2 has no tag to map to: the read still succeeds and leaves an empty tag, while the
    // fields after it are read as usual.
    for (const OldTag &t : {OldTag{6, "!  (1NAE"}, OldTag{14, "EDOCIXAM"}, OldTag{2, nullptr}}) {
        SCOPED_TRACE(t.index);
        DesignState state;
        Loaded back = load(oldBarcode(t.index), V1_0_7, state);
        ASSERT_TRUE(back.ok) << back.error.toStdString();
        EXPECT_TRUE(back.atEnd);
        auto &bar = static_cast<CGBar &>(*back.obj->element());
        EXPECT_EQ(bar.typeTag, t.tag ? BarcodeTag::fromBytes(t.tag) : BarcodeTag());
        EXPECT_EQ(bar.data, QStringLiteral("12"));
        EXPECT_TRUE(bar.postalCode.isEmpty());
    }

    // Text of 1.0.24: the base has no laser words; the text part has no gates.
    {
        SCOPED_TRACE("text of 1.0.24");
        DesignState state;
        const QByteArray bytes =
            StoredBytes().i32(5).append(baseBytes(KindTag::Text, {true, false, false})).append(textBytes()).data;
        Loaded back = load(bytes, V1_0_24, state);
        ASSERT_TRUE(back.ok) << back.error.toStdString();
        EXPECT_TRUE(back.atEnd);
        auto &txt = static_cast<CGTxt &>(*back.obj->element());
        EXPECT_EQ(txt.text, QStringLiteral("Hi"));
        EXPECT_EQ(txt.faceName, QStringLiteral("Arial"));
        EXPECT_EQ(txt.laserSpeed, 0);
    }

    // Image of 1.0.12: portrait and auto effect, the radius as stored after reserved B.
    {
        SCOPED_TRACE("image of 1.0.12");
        StoredBytes b;
        b.i32(4).append(baseBytes(KindTag::Image, {true, false, false}));
        // Here the scales already take 32 bits, unlike in 1.0.7; reading them as 16 bits would
        // shift all that follows.
        b.i32(0).i32(0).i32(10000).i32(10000).u16(0).u16(0).i32(0).i32(1).i32(0);
        // The neighbours 2, 12, 1 and 4 (reserved B, radius, background, field number) differ, so
        // a read that is one word off gives a wrong value.
        b.u16(0x11).i32(0).i32(0).u8(0).i32(1).i32(2).i32(12).i32(1).i32(4).i32(0).i32(0);
        DesignState state;
        Loaded back = load(b.data, V1_0_12, state);
        ASSERT_TRUE(back.ok) << back.error.toStdString();
        EXPECT_TRUE(back.atEnd);
        auto &img = static_cast<CGImg &>(*back.obj->element());
        EXPECT_EQ(img.findPortrait, 1);
        EXPECT_EQ(img.opacity, 100); // opacity came with 1.0.21
        EXPECT_EQ(img.radius, 12);
        EXPECT_EQ(img.background, 1);
        EXPECT_EQ(img.fieldId, 4);
    }
}

TEST(CardObjectSerialize, DamagedRecordsAreFormatErrors)
{
    // Builds an image record that is sound up to its two lengths, which the caller chooses.
    // Picture bytes are never added, so a positive picture length always runs past the end.
    const auto imageWith = [](std::int64_t nameLength, std::int64_t rawLength) {
        StoredBytes b;
        b.i32(4).append(baseBytes(KindTag::Image)).i32(20).i32(0).i32(0).i32(10000).i32(10000).u16(0).u16(0);
        b.i32(0).i32(0).i32(0).u16(0x11).i32(0).i32(0).u8(0).i32(0).i32(0).u8(100).i32(0).i32(-1);
        b.i32(nameLength);
        // A plausible name length gets its bytes, two per unit: 260 units are followed by 520
        // bytes, so the record is refused for the length itself and not for ending early.
        if (nameLength > 0 && nameLength < 1000)
            b.zeros(int(2 * nameLength));
        b.i32(rawLength);
        return b.data;
    };
    const auto barcodeWith = [](std::int64_t dataLength) {
        StoredBytes b;
        b.i32(6).append(baseBytes(KindTag::Barcode)).raw(QByteArray("  EDOCRQ", 8)).i32(12).i32(0).u16(0).u16(0);
        // 8192 bytes hold 4096 units and 200 bytes hold the postal code, so even the longest case
        // has all its data and only the length can be at fault.
        b.i32(0).i32(-1).i32(dataLength).zeros(8192).zeros(200);
        return b.data;
    };
    struct Case {
        const char *name;
        QByteArray bytes;
    };
    // The picture limit is passed by one byte: 30 x 1024 x 1024 is 31457280. The cut text loses
    // its last two bytes, one unit, while its length still says 2. The short base ends right after
    // the kind tag.
    const std::vector<Case> cases = {
        {"object type 7", StoredBytes().i32(7).append(baseBytes(KindTag::Rectangle)).data},
        {"object type -1", StoredBytes().i32(-1).append(baseBytes(KindTag::Rectangle)).data},
        {"image file name of 260 units", imageWith(260, 0)},
        {"image file name length negative", imageWith(-1, 0)},
        {"image picture above 30 MiB", imageWith(0, 31457281)},
        {"image picture length negative", imageWith(0, -5)},
        {"image picture longer than the file", imageWith(0, 100)},
        {"barcode data of 4096 units", barcodeWith(4096)},
        {"barcode data length negative", barcodeWith(-1)},
        {"text longer than the file",
         StoredBytes().i32(5).append(baseBytes(KindTag::Text)).append(textBytes()).data.chopped(2)},
        {"short base", StoredBytes().i32(0).i32(KindTag::Rectangle).data},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DesignState state;
        Loaded back = load(c.bytes, ProgramFileVersion, state);
        EXPECT_FALSE(back.ok);
        EXPECT_FALSE(back.error.isEmpty());
        EXPECT_FALSE(back.obj) << "a damaged record gives no object";
    }
}

// What is written must read back to the same bytes: an outline width beside the
// style "none" (which the reader drops) and barcode data beyond what the reader
// takes used to make a reopened design save differently, or not open at all.
TEST(CardObjectSerialize, WrittenObjectsReadBackToTheSameBytes)
{
    struct Case {
        const char *name;
        int type;
        std::function<void(CGBase &)> set;
    };
    // For the first and third cases the writer has to apply the reader's limits itself: a width of
    // 7 without an outline, or 5000 units of data, must not reach the record in a form that the
    // reader changes or refuses.
    const std::vector<Case> cases{
        {"no outline with a width", ObjectType::Rectangle, [](CGBase &e) {
             e.lineStyle = LineStyle::None;
             e.lineWidth = 7;
         }},
        {"a thick continuous outline", ObjectType::Oval, [](CGBase &e) {
             e.lineStyle = LineStyle::Continuous;
             e.lineWidth = 7;
         }},
        {"barcode data over the limit", ObjectType::Barcode,
         [](CGBase &e) { static_cast<CGBar &>(e).data = QString(5000, QLatin1Char('A')); }},
        {"barcode data at the limit", ObjectType::Barcode,
         [](CGBase &e) { static_cast<CGBar &>(e).data = QString(CGBar::MaxDataLength, QLatin1Char('B')); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DesignState state;
        OwnedPtr<CWObj> obj = makeObject(c.type);
        c.set(*obj->element());
        const QByteArray first = store(*obj, state);
        Loaded back = load(first, ProgramFileVersion, state);
        ASSERT_TRUE(back.ok) << back.error.toStdString();
        // Compares the two stored forms, not the object with what was set: the writer may drop a
        // value, as long as the reopened object stores the same bytes.
        EXPECT_EQ(store(*back.obj, state), first);
    }
}

TEST(CardObjectSerialize, FieldsStoreFixedZeroFilledNameAndValue)
{
    struct Case {
        const char *name;
        CGFld field;
        StoredBytes expected;
    };
    const QString longName(40, QLatin1Char('n'));
    const QString longValue(1100, QLatin1Char('v'));
    // The stored length is that of the cut value, 1023, not the original 1100; the last unit of
    // both the name and the value stays zero as the terminator.
    const std::vector<Case> cases = {
        {"five-letter name, empty value", CGFld(7, QStringLiteral("Photo")),
         StoredBytes().i32(7).fixed(QStringLiteral("Photo"), 32).i32(0).zeros(2048)},
        {"name and value cut to 31 and 1,023 units with a terminator", CGFld(2, longName, longValue),
         StoredBytes().i32(2).fixed(longName.left(31), 32).i32(1023).fixed(longValue.left(1023), 1024)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CGFld field = c.field;
        ArchiveWriter w;
        Archive ar(w);
        field.Serialize(ar);
        // A record has one size for any content: 4 bytes of number, 64 of name, 4 of length and
        // 2048 of value, 2120 in all.
        EXPECT_EQ(w.data().size(), CGFld::StoredSize);
        EXPECT_EQ(w.data(), c.expected.data);

        ArchiveReader r(w.data());
        Archive in(r);
        CGFld back;
        back.Serialize(in);
        ASSERT_TRUE(r.ok());
        EXPECT_EQ(back.id, field.id);
        // For the long name this holds only if the field itself was already cut to 31 units, by
        // its constructor or while it was written.
        EXPECT_EQ(back.name, field.name);
        EXPECT_EQ(back.value, field.value);
    }

    // A value length the value field cannot hold is a format error; one shorter than
    // the stored text cuts it there.
    for (const int length : {1024, -1}) {
        SCOPED_TRACE(length);
        const QByteArray bytes = StoredBytes().i32(1).fixed(QStringLiteral("A"), 32).i32(length).zeros(2048).data;
        ArchiveReader r(bytes);
        Archive in(r);
        CGFld back;
        back.Serialize(in);
        EXPECT_FALSE(r.ok());
    }
    const QByteArray shorter =
        StoredBytes().i32(1).fixed(QStringLiteral("A"), 32).i32(2).fixed(QStringLiteral("xyz"), 1024).data;
    ArchiveReader r(shorter);
    Archive in(r);
    CGFld back;
    back.Serialize(in);
    ASSERT_TRUE(r.ok());
    // The stored length decides, not the terminator: "xyz" with length 2 gives "xy".
    EXPECT_EQ(back.value, QStringLiteral("xy"));
}
