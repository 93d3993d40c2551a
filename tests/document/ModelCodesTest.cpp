/*
 * Pins down the numeric codes that the document model shares: kind tags, panel-to-layer mapping,
 * property masks, undo rows and handle flags. The tests mostly compare table entries with literal
 * values, so a changed constant or a shifted row fails here. Property groups are bits that expand
 * into a mask of four 32-bit words, and the undo rows carry masks of the same type.
 */
#include "document/ModelCodes.h"

#include <gtest/gtest.h>

// The first letter goes into the high byte: "RE" is 0x52 and 0x45, giving 0x5245.
TEST(ModelCodes, KindTagsAreTheirTwoLettersHighByteFirst)
{
    struct Case {
        const char *letters;
        std::int32_t tag;
    };
    const Case cases[] = {{"__", KindTag::Base},  {"RE", KindTag::Rectangle}, {"RR", KindTag::RoundRect},
                          {"OV", KindTag::Oval},  {"LI", KindTag::Line},      {"IM", KindTag::Image},
                          {"TE", KindTag::Text},  {"BA", KindTag::Barcode}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.letters);
        EXPECT_EQ(c.tag, (c.letters[0] << 8) | c.letters[1]);
    }
    EXPECT_EQ(KindTag::ForObjectType[ObjectType::Line], KindTag::Line);
    EXPECT_EQ(KindTag::ForObjectType[ObjectType::Barcode], KindTag::Barcode);
}

TEST(ModelCodes, PanelsMapToTheirLayers)
{
    EXPECT_EQ(CardLayer::forPanel(Panel::Colour), CardLayer::ColourAndBlack);
    EXPECT_EQ(CardLayer::forPanel(Panel::Black), CardLayer::ColourAndBlack);
    EXPECT_EQ(CardLayer::forPanel(Panel::Overlay), CardLayer::Overlay);
    EXPECT_EQ(CardLayer::forPanel(Panel::Fluorescent), CardLayer::Fluorescent);
    // Panel 0, an element with no panel yet, falls into the colour and black layer.
    EXPECT_EQ(CardLayer::forPanel(0), CardLayer::ColourAndBlack);
}

// Groups are OR-ed bit by bit and may overlap: bit 7 of the first word is in both 0x3FB and
// 0x80080. Bit 2 is the fixed flag, which is why 0x3FB and 0xFFFFFFFB have a hole there. The value
// 0xFFF is matched as a whole, so it yields the formatting mask and not the union of its bits.
TEST(ModelCodes, PropertyGroupsBecomeMasks)
{
    struct Case {
        const char *name;
        std::uint32_t groups;
        ObjPropMask expected;
    };
    const Case cases[] = {
        {"side, panel and geometry (what a drag applies)", 0x3, {0x3FB, 0, 0, 0}},
        {"line and fill", 0xC, {0xFC00, 0, 0, 0}},
        {"image part carries rotation and corner radius", 0x40, {0x80080, 0x1FFFFF0, 0, 0}},
        {"barcode part spans words 2 and 3", 0x80, {0, 0xFE000000, 0x3F, 0}},
        {"bound field", 0x100, {0, 0, 0x40, 0}},
        {"laser", 0x200, {0x70000, 0, 0, 0}},
        {"exactly FFF is all formatting, not the OR", 0xFFF, ObjPropMask::allFormatting()},
        {"all ten groups OR-ed: no group carries the fixed flag", 0x3FF, {0xFFFFFFFB, 0xFFFFFFFF, 0x7F, 0}},
        {"nothing", 0, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ObjPropMask m = ObjPropGroup::toMask(c.groups);
        for (int w = 0; w < 4; ++w)
            EXPECT_EQ(m.words[size_t(w)], c.expected.words[size_t(w)]) << "word " << w + 1;
    }
}

// The word index passed to has() counts from 0 while the PropW names count from 1, so index 1 goes
// with PropW2.
TEST(ModelCodes, AllFormattingLeavesOutContentAndPictureSource)
{
    const ObjPropMask f = ObjPropMask::allFormatting();
    EXPECT_FALSE(f.has(1, PropW2::TextLength | PropW2::TextData));
    EXPECT_FALSE(f.has(1, PropW2::FileNameLength | PropW2::FileName | PropW2::RawLength | PropW2::Reprocess));
    EXPECT_FALSE(f.has(2, PropW3::DataLength | PropW3::Data | PropW3::PostalCode));
    EXPECT_TRUE(f.has(2, PropW3::BoundField));
    EXPECT_TRUE(f.has(0, PropW1::CornerRadius));
}

TEST(ModelCodes, UndoTableHasOneRowPerCodeInOrder)
{
    // Walks the whole code range, so a missing or misplaced row shows up as a row carrying another
    // code.
    for (int code = UndoTypeCode::First; code <= UndoTypeCode::Last; ++code) {
        SCOPED_TRACE(code);
        EXPECT_EQ(UndoTypeCode::row(code).code, code);
    }
    EXPECT_FALSE(UndoTypeCode::isValid(0));
    EXPECT_FALSE(UndoTypeCode::isValid(54));
    // Move restores geometry alone: 0x3F8 is the 0x3FB of a drag without the two lowest bits.
    EXPECT_EQ(UndoTypeCode::row(UndoTypeCode::Move).mask, ObjPropMask(0x3F8, 0, 0, 0));
    EXPECT_EQ(UndoTypeCode::row(UndoTypeCode::LayerOrder).copy, UndoTypeCode::Copy::None);
    EXPECT_TRUE(UndoTypeCode::row(UndoTypeCode::PropertyDialog).setsMask);
}

// One bit per handle. 255 is the eight squares, 767 adds bit 9 but not bit 8, and 129 keeps just
// bits 0 and 7 for a line.
TEST(ModelCodes, HandleFlagsPerObjectType)
{
    EXPECT_EQ(HandleFlagsForObjectType[ObjectType::Rectangle], 255);
    EXPECT_EQ(HandleFlagsForObjectType[ObjectType::RoundRect], 767);
    EXPECT_EQ(HandleFlagsForObjectType[ObjectType::Line], 129);
    EXPECT_EQ(HandleFlagsForObjectType[ObjectType::Image], 767);
}
