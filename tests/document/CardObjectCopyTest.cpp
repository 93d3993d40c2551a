/*
 * Checks what happens to a card object's element from creation to storage: copying and swapping by
 * property masks, the factory's defaults, drags, hit tests and the binary record. The factory
 * gives each object an element and a twin with an element of the same kind. A drag starts by
 * preparing the twin, the test then changes the twin as a tool would, and ending the drag copies
 * back only what that kind of drag may change, while cancelling copies nothing. Masks consist of
 * four words, and a property moves only if its bit is set and the target's kind has it.
 */
#include "document/CGBar.h"
#include "document/CGImg.h"
#include "document/CGRRect.h"
#include "document/CGTrack.h"
#include "document/CGTxt.h"
#include "document/CWObj.h"
#include "document/CardObjectFactory.h"
#include "document/DesignState.h"

#include "FakeModelEnvironment.h"

#include <QtEndian>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The first line word packs the style in its low half and the width in its high half, so 1 << 16
// means style 0 and width 1. The fill is on, in white with transparency 0, and the panel is 1;
// later checks rely on these values.
OwnedPtr<CWObj> make(int type, RECT r = RECT{10, 10, 110, 60})
{
    return CreateCardObject(0, 1, 0, type, r, LineSettings{1u << 16, 0}, FillSettings{1, 0xFFFFFF, 0});
}

// The cast is unchecked, so the caller must name the class that fits the object's type, or a base
// of it such as CGBase.
template<typename E>
E &el(const OwnedPtr<CWObj> &obj)
{
    return static_cast<E &>(*obj->element());
}

// A text object whose every property differs from a fresh one.
OwnedPtr<CWObj> styledText()
{
    auto obj = make(ObjectType::Text, RECT{100, 200, 400, 260});
    auto &t = el<CGTxt>(obj);
    t.panel = 2;
    t.rotation = 90;
    t.flipY = 1;
    t.lineStyle = 4;
    t.lineColor = 0x00ABCDEF;
    t.fillColor = 0x00123456;
    t.laserPower = 80;
    t.fontSize = 20;
    // Bold and strike-out are set but not italic. The target in the mask test has italic only, so
    // a copy of the bold bit alone shows whether the other style bits stay with their owner.
    t.styleBits = TextStyle::Bold | TextStyle::StrikeOut;
    t.textColor = 0x000000FF;
    t.setFaceName(QStringLiteral("Courier New"));
    t.marginLeft = 9;
    // The two nibbles differ on purpose: 3 in the low one is the horizontal alignment and 2 in the
    // high one the vertical, so a copy of the wrong half shows up.
    t.alignment = 0x23;
    t.textOptions = 4;
    t.fieldId = 6;
    t.text = QStringLiteral("source text");
    t.group = 4;
    return obj;
}

} // namespace

TEST(CardObjectCopy, MaskBitsMoveTheirPropertiesOnly)
{
    struct Case {
        const char *name;
        ObjPropMask mask;
        std::function<void(const CGTxt &to)> check;
    };
    // Each check looks at values that should arrive and, in several cases, at values that should
    // stay. For bold, the source has bold and strike-out and the target italic, so the result is
    // bold with italic. For alignment, 0x23 copied over 0x00 gives 0x03 or 0x20, depending on
    // which bit is set.
    const std::vector<Case> cases = {
        {"all four words: everything but group, kind and tolerance", ObjPropMask::all(),
         [](const CGTxt &t) {
             EXPECT_EQ(t.rect(), (RECT{100, 200, 400, 260}));
             EXPECT_EQ(t.panel, 2);
             EXPECT_EQ(t.faceName, QStringLiteral("Courier New"));
             EXPECT_EQ(t.text, QStringLiteral("source text"));
             EXPECT_EQ(t.fieldId, 6);
             EXPECT_EQ(t.group, 0) << "the group number has no bit";
         }},
        {"all formatting: not the text", ObjPropMask::allFormatting(),
         [](const CGTxt &t) {
             EXPECT_EQ(t.fontSize, 20);
             EXPECT_EQ(t.alignment, 0x23);
             // The bound field counts as formatting and moves, while the text itself is content
             // and stays with the target.
             EXPECT_EQ(t.fieldId, 6);
             EXPECT_EQ(t.text, QStringLiteral("target text"));
         }},
        {"geometry group: position, size, rotation and flips", ObjPropGroup::toMask(ObjPropGroup::Geometry),
         [](const CGTxt &t) {
             EXPECT_EQ(t.rect(), (RECT{100, 200, 400, 260}));
             EXPECT_EQ(t.rotation, 90);
             EXPECT_EQ(t.flipY, 1);
             // Panel 1 and line style 0 are the target's own values from its creation; the source
             // has 2 and 4.
             EXPECT_EQ(t.panel, 1);
             EXPECT_EQ(t.lineStyle, 0);
         }},
        {"bold bit alone takes bold, keeps the target's italic", ObjPropMask(PropW1::Bold, 0, 0, 0),
         [](const CGTxt &t) { EXPECT_EQ(t.styleBits, TextStyle::Bold | TextStyle::Italic); }},
        {"horizontal alignment takes the low nibble only", ObjPropMask(PropW1::TextHAlign, 0, 0, 0),
         [](const CGTxt &t) { EXPECT_EQ(t.alignment, 0x03); }},
        {"vertical alignment takes the high nibble only", ObjPropMask(0, PropW2::TextVAlign, 0, 0),
         [](const CGTxt &t) { EXPECT_EQ(t.alignment, 0x20); }},
        {"laser group", ObjPropGroup::toMask(ObjPropGroup::Laser),
         [](const CGTxt &t) {
             EXPECT_EQ(t.laserPower, 80);
             EXPECT_EQ(t.x, 0);
         }},
        {"bound field bit", ObjPropMask(0, 0, PropW3::BoundField, 0), [](const CGTxt &t) { EXPECT_EQ(t.fieldId, 6); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Both objects are made anew for each case, so nothing copied under one mask can hide a
        // missing copy under the next.
        auto source = styledText();
        auto target = make(ObjectType::Text, RECT{0, 0, 50, 50});
        auto &t = el<CGTxt>(target);
        // The target starts with values that differ from the source, otherwise a property that
        // failed to move would look like one that did.
        t.styleBits = TextStyle::Italic;
        t.alignment = 0x00;
        t.text = QStringLiteral("target text");
        target->CopyFrom(*source, c.mask);
        c.check(t);
        EXPECT_EQ(t.kindTag, KindTag::Text);
        EXPECT_EQ(el<CGTxt>(source).text, QStringLiteral("source text")) << "the source is untouched";
    }
}

TEST(CardObjectCopy, TextsAndDataMoveWithTheirLength)
{
    // A source without text empties the target (its length becomes 0), with text the
    // target gets a copy of its own.
    auto empty = make(ObjectType::Text);
    auto target = make(ObjectType::Text);
    el<CGTxt>(target).text = QStringLiteral("old");
    target->CopyAllFrom(*empty);
    EXPECT_TRUE(el<CGTxt>(target).text.isEmpty());

    // The exchange swaps the barcode data, postal code and bar colour; not the size.
    auto a = make(ObjectType::Barcode);
    auto b = make(ObjectType::Barcode);
    el<CGBar>(a).data = QStringLiteral("AAA");
    el<CGBar>(a).barColor = 1;
    el<CGBar>(a).size = 30;
    el<CGBar>(b).data = QStringLiteral("B");
    el<CGBar>(b).setPostalCode(QStringLiteral("99"));
    a->SwapProps(*b, ObjPropMask(0, PropW2::BarColor, PropW3::DataLength | PropW3::Data | PropW3::PostalCode, 0));
    EXPECT_EQ(el<CGBar>(a).data, QStringLiteral("B"));
    EXPECT_EQ(el<CGBar>(b).data, QStringLiteral("AAA"));
    EXPECT_EQ(el<CGBar>(a).postalCode, QStringLiteral("99"));
    EXPECT_EQ(el<CGBar>(b).barColor, 1u);
    // The mask names no bit for the size, so each barcode keeps its own and 30 stays where it was.
    EXPECT_EQ(el<CGBar>(a).size, 30);

    // The barcode group moves the flags' bits it names: show text, fit, list options.
    el<CGBar>(a).flags = 0xFFFFFFFF;
    el<CGBar>(b).flags = 0;
    b->CopyFrom(*a, ObjPropGroup::toMask(ObjPropGroup::BarcodePart));
    // With all bits set in the source and none in the target, the result shows exactly which bits
    // moved: the two lowest, for show text and fit, and the top byte with the list options. The 22
    // bits between them stay 0.
    EXPECT_EQ(el<CGBar>(b).flags, 0xFF000003u);

    // The picture's bytes travel with the raw length bit; the file name with its bit.
    auto imgA = make(ObjectType::Image);
    auto imgB = make(ObjectType::Image);
    el<CGImg>(imgA).raw = QByteArray("picture");
    el<CGImg>(imgA).setFileName(QStringLiteral("p.png"));
    el<CGImg>(imgA).sourcePath = QStringLiteral("/x/p.png");
    imgB->CopyFrom(*imgA, ObjPropMask(0, PropW2::RawLength | PropW2::FileName, 0, 0));
    EXPECT_EQ(el<CGImg>(imgB).raw, QByteArray("picture"));
    EXPECT_EQ(el<CGImg>(imgB).fileName, QStringLiteral("p.png"));
    // The source path has no bit named in this mask, yet it has to travel along with the picture
    // and its file name.
    EXPECT_EQ(el<CGImg>(imgB).sourcePath, QStringLiteral("/x/p.png"));
    auto imgC = make(ObjectType::Image);
    imgC->CopyFormatFrom(*imgA);
    EXPECT_TRUE(el<CGImg>(imgC).raw.isEmpty()) << "formatting never carries the picture";
    EXPECT_TRUE(el<CGImg>(imgC).fileName.isEmpty());
}

TEST(CardObjectCopy, KindPropertiesMoveOnlyBetweenElementsOfTheKind)
{
    auto text = styledText();
    auto rect = make(ObjectType::Rectangle);
    // A full copy between different kinds moves what the base element has, here the rectangle, and
    // leaves the target's kind tag alone, so the object remains a rectangle.
    rect->CopyAllFrom(*text);
    EXPECT_EQ(rect->element()->rect(), (RECT{100, 200, 400, 260}));
    EXPECT_EQ(rect->element()->kindTag, KindTag::Rectangle);

    auto round = make(ObjectType::RoundRect);
    static_cast<CGRRect &>(*round->element()).radius = 45;
    auto image = make(ObjectType::Image);
    // The corner radius is the exception among kind properties: rounded rectangles and images both
    // have one, so it crosses from one kind to the other.
    image->CopyFrom(*round, ObjPropGroup::toMask(ObjPropGroup::CornerRadius));
    EXPECT_EQ(el<CGImg>(image).radius, 45) << "images have a corner radius too";

    auto bar = make(ObjectType::Barcode);
    bar->CopyAllFrom(*text);
    // Texts and barcodes both have a field id, but it does not cross between them. The barcode
    // keeps -1, its unbound value.
    EXPECT_EQ(el<CGBar>(bar).fieldId, -1) << "a text's field does not bind a barcode";
}

TEST(CardObjectCopy, FactoryGivesEveryTypeItsElementAndDefaults)
{
    // The environment has to exist before the factory runs, because new objects take defaults from
    // it: the 5 arrives as the text options, and the 1 turns on fit to frame for a new barcode.
    FakeModelEnvironment env;
    env.textOptionValue = 5;
    env.barcodeSizeByFrameValue = 1;
    TextDefaults defaults;
    defaults.fontSize = 18;
    defaults.styleBits = 0x102; // only the low byte is style
    // Forty characters are more than a face name holds. It is cut to 31, which with a terminating
    // zero fills the 32 two-byte characters, 64 bytes, that the text record has for it.
    defaults.faceName = QString(40, QLatin1Char('F'));
    for (int type = 0; type < ObjectType::Count; ++type) {
        SCOPED_TRACE(type);
        // The line word 0x00030002 splits into width 3 from the high half and style 2 from the low
        // half. The laser values are four distinct numbers, so a value stored in the wrong place
        // would be noticed.
        auto obj = CreateCardObject(1, 2, 1, type, RECT{10, 20, 110, 70}, LineSettings{0x00030002, 0x11},
                                    FillSettings{1, 0x22, 30}, defaults, LaserSettings{40, 5, 99, -20});
        ASSERT_TRUE(obj);
        ASSERT_NE(obj->element(), nullptr);
        const CGBase &e = *obj->element();
        EXPECT_EQ(e.kindTag, KindTag::ForObjectType[size_t(type)]);
        EXPECT_EQ(e.rect(), (RECT{10, 20, 110, 70}));
        EXPECT_EQ(e.lineStyle, 2);
        EXPECT_EQ(e.lineWidth, 3);
        EXPECT_EQ(e.fillTransparency, 30);
        EXPECT_EQ(e.laserAngle, -20);
        EXPECT_EQ(e.reserved1, 0) << "the laser word between speed and angle is not taken";
        // The twin comes with the object and starts on the same rectangle. Its reference is the
        // object's element, so a drag on the twin can measure against the unchanged original, and
        // the object's track is owned by the object itself.
        ASSERT_NE(obj->twin(), nullptr);
        EXPECT_TRUE(obj->twin()->isTwin());
        EXPECT_EQ(obj->twin()->element()->rect(), e.rect());
        EXPECT_EQ(obj->twin()->trackReferenceElement(), obj->element());
        EXPECT_EQ(obj->track().owner(), obj.get());
    }
    auto text = CreateCardObject(0, 1, 0, ObjectType::Text, RECT{}, LineSettings{}, FillSettings{}, defaults);
    EXPECT_EQ(el<CGTxt>(text).textOptions, 5u);
    EXPECT_EQ(el<CGTxt>(text).fontSize, 18);
    EXPECT_EQ(el<CGTxt>(text).styleBits, 0x02);
    EXPECT_EQ(el<CGTxt>(text).faceName.size(), 31);
    auto bar = CreateCardObject(0, 1, 0, ObjectType::Barcode, RECT{}, LineSettings{}, FillSettings{});
    EXPECT_EQ(el<CGBar>(bar).flags, BarcodeFlag::FitToFrame);
    EXPECT_EQ(el<CGBar>(bar).typeTag, BarcodeTag::fromBytes("2193EDOC"));

    // The loop above shows that each type below Count yields an object, so these values lie
    // outside the range. The factory then returns an empty pointer, which callers have to test
    // before use.
    for (const int type : {-1, 7, 100}) {
        SCOPED_TRACE(type);
        EXPECT_FALSE(CreateCardObject(0, 1, 0, type, RECT{}, LineSettings{}, FillSettings{}));
    }
}

TEST(CardObjectTracking, MoveResizeAndRotateApplyWhatTheirDragMayChange)
{
    // A move copies back side, panel, position, size, rotation and flips only: a laser
    // value changed on the twin during the move does not reach the object.
    auto obj = make(ObjectType::Text);
    el<CGTxt>(obj).laserPower = 10;
    // Mode 1 is a move. The twin takes over the object's values, such as laser power 10, but gets
    // its own look for the drag: line style 0, and a fill with transparency 255 where the object
    // has 0.
    obj->BeginTrack(1);
    CGBase &twin = *obj->twin()->element();
    EXPECT_EQ(twin.lineStyle, 0);
    EXPECT_EQ(twin.fill, 1);
    EXPECT_EQ(twin.fillTransparency, 255);
    EXPECT_EQ(twin.laserPower, 10);
    twin.x += 30;
    twin.laserPower = 90;
    // Ending the move brings back x as 10 + 30 = 40 and drops the laser power of 90. The reference
    // to the twin's element is used again below, so the element must survive the end of the drag.
    obj->EndTrack();
    EXPECT_EQ(obj->element()->x, 40);
    EXPECT_EQ(obj->element()->laserPower, 10);
    EXPECT_FALSE(obj->isTracking());
    EXPECT_EQ(obj->trackMode(), 0);
    EXPECT_EQ(twin.lineStyle, 255) << "the twin rests without outline";
    EXPECT_EQ(twin.fill, 0);

    // A rotation copies every formatting property back.
    auto rot = make(ObjectType::Text);
    rot->BeginTrack(TrackMode::Rotate);
    EXPECT_TRUE(rot->isRotating());
    // The twin's element has the same class as the object's, which makes this cast valid.
    CGTxt &rtwin = static_cast<CGTxt &>(*rot->twin()->element());
    rtwin.rotation = 90;
    rtwin.laserPower = 70;
    rtwin.fontSize = 30;
    rot->EndTrack();
    EXPECT_EQ(rot->element()->rotation, 90);
    EXPECT_EQ(rot->element()->laserPower, 70);
    EXPECT_EQ(el<CGTxt>(rot).fontSize, 30);

    // A resize drag that crosses the left edge over the right toggles flip X.
    auto line = make(ObjectType::Line, RECT{10, 10, 110, 60});
    // Mode 2 is a resize. The twin of this line gets line style 2 and no fill, unlike the moved
    // text above with style 0 and a fill.
    line->BeginTrack(2);
    EXPECT_EQ(line->twin()->element()->lineStyle, 2);
    EXPECT_EQ(line->twin()->element()->fill, 0);
    // Left 200 lies beyond right 110, as after a drag across the opposite edge. Ending the drag
    // puts the edges in order, 110 to 200, and records the crossing in flip X instead. With one
    // flip set, the line's ends sit on handles 2 and 5, so handle 0 goes dead.
    line->twin()->element()->SetBounds(200, 10, 110, 60, true);
    line->EndTrack();
    EXPECT_EQ(line->element()->flipX, 1);
    EXPECT_EQ(line->element()->rect(), (RECT{110, 10, 200, 60}));
    EXPECT_EQ(line->track().handle(0).look, HandleLook::Disabled) << "a line's live handles follow its flips";
    EXPECT_NE(line->track().handle(2).look, HandleLook::Disabled);

    // EndTrack without BeginTrack changes nothing.
    auto idle = make(ObjectType::Rectangle);
    // The twin is moved with no drag running, so there is something EndTrack could wrongly copy
    // back.
    idle->twin()->element()->x = 500;
    idle->EndTrack();
    EXPECT_EQ(idle->element()->x, 10);
}

TEST(CardObjectTracking, CancelLeavesTheObjectAndEmptiesTheTwin)
{
    // The first function gives the object content of its kind, and the second tells whether the
    // twin has lost all of it. For images that includes the pixel size, which would otherwise
    // describe a picture no longer there.
    struct Case {
        const char *name;
        int type;
        std::function<void(CGBase &)> give;
        std::function<bool(const CGBase &)> twinEmpty;
    };
    const std::vector<Case> cases = {
        {"text", ObjectType::Text, [](CGBase &e) { static_cast<CGTxt &>(e).text = QStringLiteral("x"); },
         [](const CGBase &e) { return static_cast<const CGTxt &>(e).text.isEmpty(); }},
        {"barcode", ObjectType::Barcode,
         [](CGBase &e) {
             static_cast<CGBar &>(e).data = QStringLiteral("1");
             static_cast<CGBar &>(e).postalCode = QStringLiteral("2");
         },
         [](const CGBase &e) {
             auto &b = static_cast<const CGBar &>(e);
             return b.data.isEmpty() && b.postalCode.isEmpty();
         }},
        {"image", ObjectType::Image,
         [](CGBase &e) {
             static_cast<CGImg &>(e).raw = QByteArray("p");
             static_cast<CGImg &>(e).pixelWidth = 5;
         },
         [](const CGBase &e) {
             auto &i = static_cast<const CGImg &>(e);
             return i.raw.isEmpty() && i.pixelWidth == 0 && i.pixelHeight == 0;
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto obj = make(c.type);
        c.give(*obj->element());
        obj->BeginTrackGeometry(5);
        // The full copy puts the content into the twin explicitly, so that cancelling has
        // something to release whatever the start of the drag copied.
        obj->twin()->CopyAllFrom(*obj);
        obj->twin()->element()->x = 300;
        obj->CancelTrack();
        EXPECT_FALSE(obj->isTracking());
        EXPECT_EQ(obj->element()->x, 10);
        // Emptying the twin must not reach the object: its position is still 10 and its content is
        // intact.
        EXPECT_TRUE(obj->hasContent());
        EXPECT_TRUE(c.twinEmpty(*obj->twin()->element()));
    }
}

TEST(CardObjectTracking, HitTestPrefersShownHandlesThenTheElement)
{
    auto obj = make(ObjectType::Rectangle, RECT{10, 10, 110, 60});
    // Without a fill only the outline can be hit, and a tolerance of 0 would make even that
    // narrow. Both matter for the points tested below.
    el<CGBase>(obj).fill = 0;
    el<CGBase>(obj).hitTolerance = 0;
    EXPECT_EQ(obj->HitTest(10, 35), std::uint32_t(HitResult::Element)) << "the tolerance is set back to 3";
    EXPECT_EQ(obj->element()->hitTolerance, 3);
    obj->track().setHandlesShown(true);
    // The point 10,10 lies on the outline and on the top-left handle, and the handle wins once
    // handles are shown. The point 60,35 is the exact centre, where an unfilled rectangle has
    // neither outline nor an enabled handle.
    EXPECT_EQ(obj->HitTest(10, 10), HandleCode::Left | HandleCode::Top);
    EXPECT_EQ(obj->HitTest(60, 35), std::uint32_t(HitResult::None));
}

TEST(CardObjectRecord, SaveToRecordStoresTheObjectTypeAndEachKindsPart)
{
    struct Case {
        const char *name;
        int type;
        std::function<void(CGBase &)> fill;
        int size;
    };
    // Sizes are a fixed part per kind plus the variable data. Characters take two bytes each, so
    // "Hello" adds 10 to 166, while picture bytes count singly: 147 + 10 for the name + 8. The
    // barcode adds 6 for its data and 10 for the postal code to 106.
    const std::vector<Case> cases = {
        {"rectangle", ObjectType::Rectangle, [](CGBase &) {}, 70},
        {"rounded rectangle", ObjectType::RoundRect, [](CGBase &) {}, 74},
        {"text of 5 characters", ObjectType::Text,
         [](CGBase &e) { static_cast<CGTxt &>(e).text = QStringLiteral("Hello"); }, 166 + 10},
        {"image with a 5-letter name and 8 bytes", ObjectType::Image,
         [](CGBase &e) {
             static_cast<CGImg &>(e).setFileName(QStringLiteral("a.png"));
             static_cast<CGImg &>(e).raw = QByteArray(8, 'x');
         },
         147 + 10 + 8},
        {"barcode with 3 characters and a 5-character postal code", ObjectType::Barcode,
         [](CGBase &e) {
             static_cast<CGBar &>(e).data = QStringLiteral("123");
             static_cast<CGBar &>(e).setPostalCode(QStringLiteral("12345"));
         },
         106 + 6 + 10},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto obj = make(c.type);
        c.fill(*obj->element());
        // A null buffer asks only for the size, so a caller can measure first and then allocate.
        ASSERT_EQ(obj->SaveToRecord(nullptr, 0), c.size);
        // Four bytes beyond the record hold a known pattern, which shows any write past the end.
        // The same pattern proves that a buffer one byte short gets 0 as the answer and no partial
        // record.
        QByteArray buffer(c.size + 4, char(0x5A));
        auto *b = reinterpret_cast<std::uint8_t *>(buffer.data());
        EXPECT_EQ(obj->SaveToRecord(b, c.size - 1), 0);
        EXPECT_EQ(buffer, QByteArray(c.size + 4, char(0x5A))) << "a short buffer is left untouched";
        EXPECT_EQ(obj->SaveToRecord(b, c.size), c.size);
        // The record opens with its own total size and then the object type, both as 32-bit
        // little-endian integers.
        EXPECT_EQ(qFromLittleEndian<qint32>(b), c.size);
        EXPECT_EQ(qFromLittleEndian<qint32>(b + 4), c.type);
        EXPECT_EQ(buffer.mid(c.size), QByteArray(4, char(0x5A)));
    }
}

TEST(CardObjectRecord, TextRecordFieldsSitWhereTheRecordSaysWithTheFaceZeroFilled)
{
    auto obj = styledText();
    auto &t = el<CGTxt>(obj);
    t.setFaceName(QStringLiteral("Arial"));
    t.text = QStringLiteral("AB");
    QByteArray buffer(170, char(0x77)); // stale bytes everywhere
    auto *b = reinterpret_cast<std::uint8_t *>(buffer.data());
    // The fixed 166 bytes plus two characters of two bytes each make 170.
    ASSERT_EQ(obj->SaveToRecord(b, buffer.size()), 170);
    EXPECT_EQ(qFromLittleEndian<quint16>(b + 70), 9);   // left margin
    EXPECT_EQ(b[78], 0x23);                             // alignment
    EXPECT_EQ(qFromLittleEndian<qint32>(b + 79), 4);    // text options
    EXPECT_EQ(qFromLittleEndian<qint32>(b + 83), 20);   // font size
    EXPECT_EQ(b[87], TextStyle::Bold | TextStyle::StrikeOut);
    // "Arial" takes 10 of the 64 bytes and the other 54 must be zero. The buffer was filled with
    // 0x77, so any byte of the field left unwritten would show. The explicit lengths are needed
    // because the literals contain zero bytes.
    EXPECT_EQ(buffer.mid(92, 64), QByteArray("A\0r\0i\0a\0l\0", 10) + QByteArray(54, '\0'));
    EXPECT_EQ(qFromLittleEndian<qint32>(b + 156), 6);   // field id
    // The length counts characters without the terminator: 2 for "AB". The text follows at 164
    // with 4 bytes and a two-byte zero, so the terminator is already part of the fixed 166.
    EXPECT_EQ(qFromLittleEndian<qint32>(b + 160), 2);   // length
    EXPECT_EQ(buffer.mid(164), QByteArray("A\0B\0\0\0", 6));
}
