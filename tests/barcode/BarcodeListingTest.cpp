// The barcode types as the operator picks them: list ids and groups apart from the
// type table's, where Codabar and MaxiCode sit elsewhere for drawing.

#include "document/barcode/BarcodeListing.h"

#include <gtest/gtest.h>

TEST(BarcodeListing, GroupsAndIdsFollowTheListNotTheDrawingTable)
{
    struct Case {
        const char16_t *name;
        int listId;
        int group;
    };
    const Case cases[] = {
        {u"Code39(1:2)", 0, 0}, {u"Code128(C)", 10, 0}, {u"Codabar", 11, 0},    {u"PDF 417", 1000, 1},
        {u"QR Code", 1003, 1},  {u"MaxiCode", 1004, 1}, {u"maxicode", 1004, 1}, {u"Arial", -1, -1},
    };
    for (const Case &c : cases) {
        const QString name = QString::fromUtf16(c.name);
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(BarcodeListing::groupOfName(name), c.group);
        const BarcodeType type = BarcodeTypeTable::typeOfTag(GetBarcodeTagByName(name));
        EXPECT_EQ(BarcodeListing::listIdOf(type), c.listId);
    }
    // The drawing table keeps its own groups: nothing stored or drawn changes.
    EXPECT_EQ(GetBarcodeGroupByName(QStringLiteral("Codabar")), 1);
    EXPECT_EQ(GetBarcodeGroupByName(QStringLiteral("MaxiCode")), 0);
}

TEST(BarcodeListing, TwelveLinearNamesAndFiveMatrixNamesCoverEveryType)
{
    const QStringList linear = BarcodeListing::namesOf(BarcodeListing::OneDimensional);
    const QStringList matrix = BarcodeListing::namesOf(BarcodeListing::TwoDimensional);
    EXPECT_EQ(linear.size(), 12);
    EXPECT_EQ(matrix.size(), 5);
    EXPECT_EQ(linear.front(), QStringLiteral("Code39(1:2)"));
    EXPECT_EQ(linear.back(), QStringLiteral("Codabar"));
    EXPECT_EQ(matrix.back(), QStringLiteral("MaxiCode"));
    for (const BarcodeTypeRow &row : BarcodeTypeTable::rows()) {
        const QString name = QString::fromUtf16(row.name);
        EXPECT_TRUE(linear.contains(name) != matrix.contains(name)) << name.toStdString();
    }
}
