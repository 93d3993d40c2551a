/*
 * Checks the lookups between barcode names, ids, old indexes, tags and groups against fixed
 * expectations. Lookups by id, name or old index return a tag, and from it the type and group are
 * read. A failed lookup gives the zero tag, whose group is -1.
 */
#include "document/barcode/BarcodeTypeTable.h"

#include <gtest/gtest.h>

namespace {

BarcodeTag tagNamed(const char16_t *name)
{
    return GetBarcodeTagByName(QString::fromUtf16(name));
}

} // namespace

TEST(BarcodeTypeTable, TagsByIdWalkEachGroup)
{
    struct Case
    {
        int id;
        const char16_t *name; // nullptr: the zero tag
    };
    const Case cases[] = {
        {0, u"Code39(1:2)"}, {1, u"Code39(1:3)"}, {11, u"Codabar"},      {1000, u"PDF 417"},
        {1004, u"MaxiCode"}, {-1, nullptr},       {12, nullptr},         {999, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        const BarcodeTag tag = GetBarcodeTagById(c.id);
        if (c.name)
            EXPECT_EQ(BarcodeTypeTable::nameOf(BarcodeTypeTable::typeOfTag(tag)), QString::fromUtf16(c.name));
        else
            EXPECT_TRUE(tag.isZero());
    }
}

TEST(BarcodeTypeTable, WalkingLinearGroupListsElevenTypes)
{
    // The property pane lists a group by feeding each id back until the group changes.
    QStringList names;
    int id = 0;
    // A row's id fetches the type after it, so feeding it back moves the walk on; an id that
    // fetched its own type would loop forever. Id 11 gives Codabar, whose group is 1, so
    // Code128(C) is the last name.
    for (BarcodeTag tag = GetBarcodeTagById(id); GetBarcodeGroupByTag(tag) == 0; tag = GetBarcodeTagById(id)) {
        const BarcodeType type = BarcodeTypeTable::typeOfTag(tag);
        names << BarcodeTypeTable::nameOf(type);
        id = BarcodeTypeTable::rows()[std::size_t(type)].id;
    }
    EXPECT_EQ(names.size(), 11) << names.join(u',').toStdString();
    EXPECT_EQ(names.back(), QStringLiteral("Code128(C)"));
}

TEST(BarcodeTypeTable, Groups)
{
    // The group does not follow from the id: MaxiCode has id 1004 but group 0, Codabar id 11 but
    // group 1.
    EXPECT_EQ(GetBarcodeGroupByTag(tagNamed(u"MaxiCode")), 0);
    EXPECT_EQ(GetBarcodeGroupByTag(tagNamed(u"Codabar")), 1);
    EXPECT_EQ(GetBarcodeGroupByTag(tagNamed(u"EAN13")), 0);
    EXPECT_EQ(GetBarcodeGroupByTag(BarcodeTag()), -1);
    EXPECT_EQ(GetBarcodeGroupByTag(BarcodeTag::fromBytes("ABCDEFGH")), -1);
    EXPECT_EQ(GetBarcodeGroupByName(QStringLiteral("qr code")), 1);
    EXPECT_EQ(GetBarcodeGroupByName(QString()), -1);
    EXPECT_EQ(GetBarcodeGroupByName(QStringLiteral("JAN13")), -1); // aliases are for old files only
}

TEST(BarcodeTypeTable, TagsAreStoredBytes)
{
    const BarcodeTag tag = GetBarcodeTagByName(QStringLiteral("ean13"));
    // Stored back to front and padded with leading spaces to eight bytes; the explicit length
    // avoids relying on a terminator.
    EXPECT_EQ(std::string(tag.bytes.data(), 8), "   31NAE");
    EXPECT_EQ(std::string(tagNamed(u"Codabar").bytes.data(), 8), " R@A@DOC");
    EXPECT_TRUE(GetBarcodeTagByName(QString()).isZero());
    EXPECT_TRUE(GetBarcodeTagByName(QStringLiteral("Code39(2:3)")).isZero());
}

TEST(BarcodeTypeTable, OldIndexes)
{
    struct Case
    {
        int index;
        const char16_t *name;
    };
    // Old indexes are a numbering apart from the ids: MaxiCode is 14 here, and 2 is a gap inside
    // the range.
    const Case cases[] = {{0, u"Code39(1:2)"}, {2, nullptr},        {3, u"EAN8"},     {6, u"EAN128"},
                          {9, u"Code128(C)"},  {14, u"MaxiCode"},   {15, nullptr},    {-1, nullptr}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.index);
        const BarcodeTag tag = BarcodeTypeTable::tagFromOldIndex(c.index);
        if (c.name)
            EXPECT_EQ(tag, tagNamed(c.name));
        else
            EXPECT_TRUE(tag.isZero());
    }
}
