/*
 * Checks the object clipboard from three sides: the byte block that carries copied objects,
 * foreign text and pictures turned into new objects, and image objects made from files. Objects
 * are put into a design, built into a block or copied, then read back and compared by their record
 * bytes and stored form. The block is also taken apart at fixed offsets, and damaged there, to pin
 * its layout and its refusals. Pasted text and pictures are checked against positions worked out
 * for a card of 1012 by 636, with a measurer whose sizes are constant.
 */
#include "DesignFixture.h"
#include "FifoGuard.h"
#include "TempFolder.h"

#include "document/TextMeasurer.h"
#include "document/editing/ClipBlock.h"
#include "document/editing/ClipPicture.h"
#include "document/editing/ObjectClipboard.h"

#include <QBuffer>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QtEndian>

#include <functional>

namespace {

// Ten units a character, twenty a line: pasted text sizes are plain numbers.
class FixedMeasurer : public TextMeasurer
{
public:
    int lineHeight(const TextFont &) const override { return 20; }
    int averageCharWidth(const TextFont &) const override { return 10; }
    std::vector<int> extents(const TextFont &, QStringView text) const override
    {
        // Running right edges, not single widths: "abc" gives 10, 20, 30, and an empty text gives
        // an empty list. The count goes by UTF-16 units.
        std::vector<int> out;
        for (qsizetype i = 0; i < text.size(); ++i)
            out.push_back(int(i + 1) * 10);
        return out;
    }
};

// Asks for the size with a null buffer first, then writes into a buffer of just that size, so
// SaveToRecord has to report the same length both times.
QByteArray record(const CWObj &obj)
{
    QByteArray bytes(obj.SaveToRecord(nullptr, 0), '\0');
    obj.SaveToRecord(reinterpret_cast<std::uint8_t *>(bytes.data()), int(bytes.size()));
    return bytes;
}

// Overwrites four bytes in place, least significant first; at needs no alignment, but at + 4 must
// lie within the array. Calling data() detaches a shared array, so a copy can be damaged while its
// source stays whole.
void putI32(QByteArray &bytes, qsizetype at, std::int32_t v)
{
    qToLittleEndian(v, bytes.data() + at);
}

std::int32_t getI32(const QByteArray &bytes, qsizetype at)
{
    return qFromLittleEndian<std::int32_t>(bytes.constData() + at);
}

class Clipboard : public DesignFixture
{
protected:
    // host keeps the address of a member of this class, so the measurer must stay alive as long as
    // a test uses host.
    Clipboard() { host.measurer = &measurer; }

    // One object of every type, each with record fields away from their defaults, on
    // a side and panel of its own.
    std::vector<CWObj *> everyType()
    {
        std::vector<CWObj *> objs;
        CWObj *rect = add(ObjectType::Rectangle, 1, Panel::Black, RECT{5, 6, 105, 56});
        el<CGBase>(rect).lineStyle = 3;
        el<CGBase>(rect).lineWidth = 4;
        el<CGBase>(rect).lineColor = 0x102030;
        el<CGBase>(rect).fixed = 1;
        el<CGBase>(rect).laserPower = 70;
        el<CGBase>(rect).laserSpeed = 20;
        el<CGBase>(rect).laserAngle = 45;
        objs.push_back(rect);
        CWObj *rr = add(ObjectType::RoundRect, 2, Panel::Overlay);
        el<CGRRect>(rr).radius = 33;
        el<CGRRect>(rr).fillColor = 0x00FF00;
        objs.push_back(rr);
        CWObj *oval = add(ObjectType::Oval, 3, Panel::Fluorescent);
        el<CGBase>(oval).rotation = 90;
        el<CGBase>(oval).flipY = 1;
        objs.push_back(oval);
        CWObj *line = add(ObjectType::Line, 0, Panel::Colour, RECT{0, 0, 300, 2});
        el<CGBase>(line).flipX = 1;
        objs.push_back(line);

        CWObj *img = add(ObjectType::Image);
        auto &i = el<CGImg>(img);
        // The bytes are assigned to the field directly, past any loading, so Reprocess has to
        // follow once the other settings are in place.
        i.raw = pngBytes(4, 3);
        i.setFileName(QStringLiteral("photo.png"));
        i.scaleX = 15000;
        i.contrast = -10;
        i.brightness = 20;
        i.grey = 1;
        i.findPortrait = 1;
        i.autoEffect = 1;
        i.alignment = 0x34;
        i.offsetX = 7;
        i.offsetY = -3;
        i.zoomMethod = 3;
        i.radius = 12;
        i.fieldId = 4;
        i.opacity = 60;
        i.Reprocess();
        objs.push_back(img);

        CWObj *txt = add(ObjectType::Text, 0, Panel::Black);
        auto &t = el<CGTxt>(txt);
        // Four different margins, so that two swapped in the record would show up in the
        // comparison.
        t.marginLeft = 1;
        t.marginTop = 2;
        t.marginRight = 3;
        t.marginBottom = 5;
        t.alignment = 0x21;
        t.textOptions = 5;
        t.fontSize = 22;
        t.styleBits = TextStyle::Italic;
        t.textColor = 0x0000FF;
        t.setFaceName(QStringLiteral("Times New Roman"));
        t.fieldId = 2;
        // Two characters outside Latin-1 show that the text travels as more than single bytes.
        t.text = QStringLiteral("Name \u5C71\u7530");
        objs.push_back(txt);

        CWObj *bar = add(ObjectType::Barcode);
        auto &b = el<CGBar>(bar);
        // Eight letters fill the whole tag and leave no room for a closing zero, the tightest case
        // for code that treats it as a string.
        b.typeTag = BarcodeTag::fromBytes("MAXICODE");
        b.size = 9;
        b.flags = BarcodeFlag::ShowText | 0x03000000;
        b.option1 = 4;
        b.option2 = 2;
        b.barColor = 0x404040;
        b.fieldId = 1;
        // The control character in the data must come through as it is, neither dropped nor taken
        // as an end.
        b.data = QStringLiteral("[)>\u001E01");
        b.setPostalCode(QStringLiteral("152382802"));
        objs.push_back(bar);
        return objs;
    }

    FixedMeasurer measurer;
};

} // namespace

// Copy in one design, paste in another (as a second instance would): every element
// type comes back with every field its record carries.
TEST_F(Clipboard, CopyAndPasteRoundTripEveryElementType)
{
    // Source and target share nothing but the system clipboard: Paste without an argument reads
    // from there, and the second design has its own state and host. A field that came back through
    // a shared pointer instead of the block could not pass here.
    const std::vector<CWObj *> objs = everyType();
    state.SelectionList = objs;
    ObjectClipboard source(host, &state);
    ASSERT_TRUE(source.Copy().ok());
    // The union of the seven frames: the line gives left 0, top 0 and right 300, and the frames of
    // default size give bottom 120.
    EXPECT_EQ(source.copyBounds(), (RECT{0, 0, 300, 120}));

    DesignState other;
    FakeEditingHost otherHost(other);
    ObjectClipboard target(otherHost, &other);
    ASSERT_EQ(target.Paste(), int(objs.size())) << target.lastError().toStdString();
    ASSERT_EQ(target.pasteList().size(), objs.size());
    for (size_t i = 0; i < objs.size(); ++i) {
        SCOPED_TRACE(i);
        const CWObj &pasted = *target.pasteList()[i];
        EXPECT_EQ(pasted.objectType(), objs[i]->objectType());
        EXPECT_EQ(record(pasted), record(*objs[i]));
        // The barcode element writes its record length where its size belongs (a
        // fault of the element's writer, see BarcodeSizeSurvivesTheClipboard); the
        // reader takes what the record says, so compare the rest.
        if (auto *bar = dynamic_cast<CGBar *>(pasted.element()))
            bar->size = el<CGBar>(objs[i]).size;
        // Each object is stored against the design it belongs to, which is why the two calls take
        // different states.
        EXPECT_EQ(stored(pasted, other), stored(*objs[i], state));
    }
}

// Enable when the barcode element writes its size into its record.
TEST_F(Clipboard, BarcodeSizeSurvivesTheClipboard)
{
    CWObj *bar = add(ObjectType::Barcode);
    el<CGBar>(bar).size = 9;
    Result<ClipBlock::ObjectList> objects = ClipBlock::read(ClipBlock::build({bar})->bytes);
    ASSERT_TRUE(objects.ok());
    EXPECT_EQ(static_cast<const CGBar &>(*objects->front()->element()).size, 9);
}

// Data longer than a record's reader takes used to make a block that every paste
// refused; the record carries what it can.
TEST_F(Clipboard, OverlongBarcodeDataIsCutToWhatPasteTakes)
{
    CWObj *bar = add(ObjectType::Barcode);
    const QString data = QString(5000, QLatin1Char('7'));
    // Assigned past setData, which would cut it, so that building the block has to deal with all
    // 5000 characters.
    el<CGBar>(bar).data = data;
    Result<ClipBlock::ObjectList> objects = ClipBlock::read(ClipBlock::build({bar})->bytes);
    ASSERT_TRUE(objects.ok()) << objects.message().toStdString();
    EXPECT_EQ(static_cast<const CGBar &>(*objects->front()->element()).data, data.left(CGBar::MaxDataLength));

    // A bound field's value is cut the same way when it is set.
    el<CGBar>(bar).setData(data);
    EXPECT_EQ(el<CGBar>(bar).data.size(), CGBar::MaxDataLength);
}

TEST_F(Clipboard, BlockHeaderAndRecordSizes)
{
    CWObj *rect = add(ObjectType::Rectangle);
    CWObj *txt = add(ObjectType::Text);
    el<CGTxt>(txt).text = QStringLiteral("abc");
    Result<ClipBlock::Built> built = ClipBlock::build({rect, txt});
    ASSERT_TRUE(built.ok());
    const QByteArray &b = built->bytes;
    // A header of 12 bytes, a rectangle of 70 and a text of 166 plus two bytes for each of its
    // three characters make 254. A record's length counts its own four bytes, so the text record
    // starts at 12 + 70 = 82 and has its type at 86.
    ASSERT_EQ(b.size(), 12 + 70 + 166 + 2 * 3);
    EXPECT_EQ(getI32(b, 0), 1);
    EXPECT_EQ(getI32(b, 4), 2);
    EXPECT_EQ(getI32(b, 8), b.size());
    EXPECT_EQ(getI32(b, 12), 70);
    EXPECT_EQ(getI32(b, 16), ObjectType::Rectangle);
    EXPECT_EQ(getI32(b, 82), 172);
    EXPECT_EQ(getI32(b, 86), ObjectType::Text);
}

TEST_F(Clipboard, AShortTailAfterTheLastRecordIsLeft)
{
    CWObj *rect = add(ObjectType::Rectangle);
    QByteArray block = ClipBlock::build({rect})->bytes;
    // One byte less than the 70 of the smallest record. The block size in the header grows along
    // to 12 + 70 + 69 = 151, so the tail lies inside the block and is not simply beyond its stated
    // end.
    block.append(69, '\x7F');
    putI32(block, 8, std::int32_t(block.size()));
    Result<ClipBlock::ObjectList> objects = ClipBlock::read(block);
    ASSERT_TRUE(objects.ok()) << objects.message().toStdString();
    EXPECT_EQ(objects->size(), 1u);
}

// A damaged block pastes nothing at all and says why; no length, count or type in it
// is trusted.
TEST_F(Clipboard, DamagedBlocksAreRefusedWhole)
{
    CWObj *rect = add(ObjectType::Rectangle);
    CWObj *txt = add(ObjectType::Text);
    el<CGTxt>(txt).text = QStringLiteral("text");
    CWObj *img = add(ObjectType::Image);
    el<CGImg>(img).raw = QByteArrayLiteral("0123456789");
    const int rawLength = int(el<CGImg>(img).raw.size());
    el<CGImg>(img).setFileName(QStringLiteral("a.bmp"));
    CWObj *bar = add(ObjectType::Barcode);
    el<CGBar>(bar).data = QStringLiteral("12");
    el<CGBar>(bar).setPostalCode(QStringLiteral("99"));
    const QByteArray good = ClipBlock::build({rect, txt, img, bar})->bytes;
    // Starts of the four records, in build order. The first two follow from fixed sizes; the later
    // ones are found by adding each record's stored length, since text, image and barcode vary in
    // size.
    const qsizetype r0 = 12;
    const qsizetype t0 = r0 + 70;
    const qsizetype i0 = t0 + getI32(good, t0);
    const qsizetype b0 = i0 + getI32(good, i0);
    // Proves that the four offsets walk exactly to the end of the block; if the layout changed,
    // the damage below would otherwise hit other fields and the refusals would prove nothing.
    ASSERT_EQ(b0 + getI32(good, b0), good.size());
    ASSERT_TRUE(ClipBlock::read(good).ok());

    struct Case {
        const char *name;
        std::function<void(QByteArray &)> damage;
    };
    // Several cases miss by just one, where a careless bound would let them through. The text has
    // 4 characters and is claimed to have 5 or 3, the name a.bmp has 5 and is claimed to have 6,
    // and the raw length is off by one either way. The barcode is the last record, so raising its
    // length by 2 passes the end of the block, and the terminator of its postal code is found from
    // that end.
    const std::vector<Case> cases{
        {"record of length 0", [&](QByteArray &b) { putI32(b, r0, 0); }},
        {"record shorter than its base part", [&](QByteArray &b) { putI32(b, r0, 69); }},
        {"record longer than the block", [&](QByteArray &b) { putI32(b, b0, getI32(b, b0) + 2); }},
        {"text length past the record's end", [&](QByteArray &b) { putI32(b, t0 + 160, 5); }},
        {"negative text length", [&](QByteArray &b) { putI32(b, t0 + 160, -1); }},
        {"huge text length", [&](QByteArray &b) { putI32(b, t0 + 160, 0x7FFFFFFF); }},
        {"image name length past the end", [&](QByteArray &b) { putI32(b, i0 + 133, 6); }},
        {"image raw length past the end", [&](QByteArray &b) { putI32(b, i0 + 137, rawLength + 1); }},
        {"image raw length short of the end", [&](QByteArray &b) { putI32(b, i0 + 137, rawLength - 1); }},
        {"text length short of the end", [&](QByteArray &b) { putI32(b, t0 + 160, 3); }},
        {"negative image raw length", [&](QByteArray &b) { putI32(b, i0 + 137, -10); }},
        {"barcode data length that does not match the record", [&](QByteArray &b) { putI32(b, b0 + 98, 4); }},
        {"barcode data length past the end", [&](QByteArray &b) { putI32(b, b0 + 98, 400); }},
        {"barcode data length beyond what a barcode holds", [&](QByteArray &b) { putI32(b, b0 + 98, 4096); }},
        {"barcode postal code without its terminator", [&](QByteArray &b) { b[b.size() - 2] = 'x'; }},
        {"text record too short for its type", [&](QByteArray &b) {
             // A 70-byte record claiming to be a text.
             putI32(b, r0 + 4, ObjectType::Text);
         }},
        {"unknown object type", [&](QByteArray &b) { putI32(b, r0 + 4, 7); }},
        {"negative object type", [&](QByteArray &b) { putI32(b, r0 + 4, -1); }},
        {"card side out of range", [&](QByteArray &b) { b[r0 + 8] = 4; }},
        {"rectangle beyond 32 bits", [&](QByteArray &b) {
             // Left edge and width are each valid alone: 2147483632 + 100 = 2147483732 passes the
             // largest 32-bit value, 2147483647, so it is the sum that has to be checked.
             putI32(b, r0 + 14, 0x7FFFFFF0);
             putI32(b, r0 + 22, 100);
         }},
        {"block size beyond the data", [&](QByteArray &b) { putI32(b, 8, std::int32_t(b.size() + 1)); }},
        {"block size below the header", [&](QByteArray &b) { putI32(b, 8, 11); }},
        {"unknown block version", [&](QByteArray &b) { putI32(b, 0, 2); }},
        {"object count that does not match", [&](QByteArray &b) { putI32(b, 4, 3); }},
        {"negative object count", [&](QByteArray &b) { putI32(b, 4, -4); }},
        {"no header", [&](QByteArray &b) { b.truncate(11); }},
    };
    ObjectClipboard clipboard(host, &state);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy for each case, so damage does not add up.
        QByteArray block = good;
        c.damage(block);
        QMimeData data;
        data.setData(ObjectClipboard::mimeType(), block);
        EXPECT_EQ(clipboard.Paste(&data), 0);
        EXPECT_TRUE(clipboard.pasteList().empty());
        EXPECT_FALSE(clipboard.lastError().isEmpty());
    }
}

TEST_F(Clipboard, PastedTextBecomesOneCentredTextObject)
{
    host.text.fontSize = 18;
    host.text.faceName = QStringLiteral("Courier New");
    struct Case {
        const char *name;
        QString text;
        QString kept;
        RECT rect;
    };
    // Width: 10 a character + 16 + margins 4 and 4; height 20 + 16 + 4 + 4.
    const std::vector<Case> cases{
        {"one line", QStringLiteral("Hello"), QStringLiteral("Hello"), RECT{469, 296, 543, 340}},
        {"CR LF lines keep the first", QStringLiteral("AB\r\nCD\r\nEF"), QStringLiteral("AB"), RECT{484, 296, 528, 340}},
        {"LF lines keep the first", QStringLiteral("AB\nCD"), QStringLiteral("AB"), RECT{484, 296, 528, 340}},
        {"wider than the card", QString(120, QLatin1Char('W')), QString(120, QLatin1Char('W')), RECT{0, 296, 1012, 340}},
    };
    ObjectClipboard clipboard(host, &state);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QMimeData data;
        data.setText(c.text);
        ASSERT_EQ(clipboard.Paste(&data), 1);
        const CWObj &obj = *clipboard.pasteList()[0];
        const auto &t = static_cast<const CGTxt &>(*obj.element());
        EXPECT_EQ(t.text, c.kept);
        EXPECT_EQ(t.rect(), c.rect);
        EXPECT_EQ(t.panel, Panel::Black);
        EXPECT_EQ(t.lineStyle, LineStyle::None);
        EXPECT_EQ(t.fontSize, 18);
        EXPECT_EQ(t.faceName, QStringLiteral("Courier New"));
    }
}

TEST_F(Clipboard, PastedBitmapFitsTheCardKeepingItsShape)
{
    host.drawing.lineWidth = 3;
    host.drawing.fillColor = 0x00FFFF;
    struct Case {
        const char *name;
        QSize size;
        RECT rect;
    };
    // The tiny picture has both sides raised to 8, which gives up its shape. The wide one is
    // scaled to 1012 by 1012 / 4 = 253, and its top is (636 - 253) / 2 = 191, rounded down. The
    // last one is just centred: (1012 - 300) / 2 = 356 and (636 - 200) / 2 = 218.
    const std::vector<Case> cases{
        {"tiny picture grows to 8 x 8", QSize(2, 3), RECT{502, 314, 510, 322}},
        {"wide picture shrinks to the card's width", QSize(4000, 1000), RECT{0, 191, 1012, 444}},
        {"picture that fits keeps its size", QSize(300, 200), RECT{356, 218, 656, 418}},
    };
    ObjectClipboard clipboard(host, &state);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QImage image(c.size, QImage::Format_RGB32);
        image.fill(Qt::blue);
        QMimeData data;
        data.setImageData(image);
        ASSERT_EQ(clipboard.Paste(&data), 1) << clipboard.lastError().toStdString();
        const auto &img = static_cast<const CGImg &>(*clipboard.pasteList()[0]->element());
        EXPECT_EQ(img.rect(), c.rect);
        EXPECT_EQ(img.panel, Panel::Colour);
        EXPECT_EQ(img.lineStyle, LineStyle::None);
        EXPECT_EQ(img.lineWidth, 3);
        EXPECT_EQ(img.fill, 0);
        EXPECT_EQ(img.fillColor, 0x00FFFFu);
        // The scaling concerns the frame; the stored file keeps the pixels of the pasted picture.
        EXPECT_EQ(ClipPicture::bitmapFileSize(img.raw), c.size);
    }
}

TEST_F(Clipboard, BitmapFileLayout)
{
    QImage image(2, 2, QImage::Format_RGB32);
    image.setPixel(0, 0, qRgb(255, 0, 0));
    image.setPixel(1, 0, qRgb(0, 255, 0));
    image.setPixel(0, 1, qRgb(0, 0, 255));
    image.setPixel(1, 1, qRgb(255, 255, 255));
    Result<QByteArray> file = ClipPicture::bitmapFileBytes(image);
    ASSERT_TRUE(file.ok());
    const QByteArray &f = *file;
    // Headers of 14 and 40 bytes, then two rows. A row of two pixels takes 6 bytes and is filled
    // up to 8, which gives 70 in all and 16 for the pixel data.
    ASSERT_EQ(f.size(), 54 + 2 * 8);
    EXPECT_EQ(f.left(2), QByteArrayLiteral("BM"));
    EXPECT_EQ(getI32(f, 2), 70);
    EXPECT_EQ(getI32(f, 6), 0);
    EXPECT_EQ(getI32(f, 10), 54);
    EXPECT_EQ(getI32(f, 14), 40);
    EXPECT_EQ(getI32(f, 18), 2);
    EXPECT_EQ(getI32(f, 22), 2);
    // Two 16-bit fields read as one number: planes in the low half, bits per pixel in the high
    // half.
    EXPECT_EQ(getI32(f, 26), 1 | (24 << 16));
    EXPECT_EQ(getI32(f, 30), 0);
    EXPECT_EQ(getI32(f, 34), 16);
    // Bottom row first, blue green red, each row padded to four bytes.
    EXPECT_EQ(f.mid(54), QByteArray::fromHex("ff0000ffffff0000" "0000ff00ff000000"));

    // At one bit a pixel this image takes about 3 MB of memory, yet it has more pixels than the
    // writer accepts. The null image after it has none to write and is refused as well.
    const QImage tooMany(25000001, 1, QImage::Format_Mono);
    EXPECT_FALSE(ClipPicture::bitmapFileBytes(tooMany).ok());
    EXPECT_FALSE(ClipPicture::bitmapFileBytes(QImage()).ok());
}

TEST_F(Clipboard, APastedBackgroundImageIsAnOrdinaryImage)
{
    CWObj *img = add(ObjectType::Image);
    // The mark travels through Copy on a real background image, and Paste has to clear it, since
    // the new object goes among the ordinary ones.
    el<CGImg>(img).background = 1;
    state.SelectionList = {img};
    ObjectClipboard clipboard(host, &state);
    ASSERT_TRUE(clipboard.Copy().ok());
    ASSERT_EQ(clipboard.Paste(), 1);
    EXPECT_EQ(static_cast<const CGImg &>(*clipboard.pasteList()[0]->element()).background, 0);
}

TEST_F(Clipboard, ImageObjectFromFileReadsOnlyRegularFiles)
{
    // A FIFO blocked the read and a device was read without end; both now give an
    // image object without a picture, like a missing file.
    TempFolder dir;
    QImage picture(4, 3, QImage::Format_RGB32);
    picture.fill(Qt::green);
    const QString png = dir.file(QStringLiteral("photo.png"));
    ASSERT_TRUE(picture.save(png, "PNG"));
    QFile pngFile(png);
    ASSERT_TRUE(pngFile.open(QIODevice::ReadOnly));
    const QByteArray pngBytes = pngFile.readAll();
    const FifoGuard fifo(dir.file(QStringLiteral("pipe.png")));
    ASSERT_TRUE(fifo.made());
    const struct {
        const char *name;
        QString path;
        QByteArray raw;
    } cases[] = {
        {"picture file", png, pngBytes},
        {"FIFO", fifo.path(), QByteArray()},
        {"device that never ends", QStringLiteral("/dev/zero"), QByteArray()},
        {"missing file", dir.file(QStringLiteral("none.png")), QByteArray()},
    };
    ObjectClipboard clipboard(host, &state);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The result is owned by the caller and is not in the design. It must be non-null for
        // unreadable paths too, with an element that has neither bytes nor a source path; a
        // readable file keeps its bytes unaltered.
        const OwnedPtr<CWObj> obj = fifo.finishesInTime([&] { return clipboard.ImageObjectFromFile(c.path); });
        ASSERT_TRUE(obj && obj->element());
        const auto &img = static_cast<const CGImg &>(*obj->element());
        EXPECT_EQ(img.raw, c.raw);
        EXPECT_EQ(img.sourcePath, c.raw.isEmpty() ? QString() : c.path);
    }
}
