/*
 * Holds the fixed table of barcode types and converts between tags, names, ids and types. A type's
 * numeric value is its row index, so the enum and the table must keep the same order. Tag lookups
 * go through typeOfTag and name lookups through rowOfName; a miss ends in None, -1, 0 or a default
 * tag, depending on what is returned.
 */
#include "document/barcode/BarcodeTypeTable.h"

#include <algorithm>
#include <cstring>

// Copies as many bytes as the tag holds without looking for a terminator, so the source must have
// that many.
BarcodeTag BarcodeTag::fromBytes(const char *eight)
{
    BarcodeTag tag;
    std::memcpy(tag.bytes.data(), eight, tag.bytes.size());
    return tag;
}

bool BarcodeTag::isZero() const
{
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return c == 0; });
}

namespace {

// The tags are the type names written backwards in two 32-bit words, as stored. The
// last column is the type's bit in the selection's set of barcode types.
const std::array<BarcodeTypeRow, BarcodeTypeTable::RowCount> Rows{{
    {"2193EDOC", u"Code39(1:2)", 1, {}, 0x1},
    {"3193EDOC", u"Code39(1:3)", 2, {}, 0x2},
    {"21TXE93C", u"Code39Ext(1:2)", 3, {}, 0x4},
    {"31TXE93C", u"Code39Ext(1:3)", 4, {}, 0x8},
    {"    8NAE", u"EAN8", 5, {u"JAN8", u"EAN/JAN8"}, 0x10},
    {"   31NAE", u"EAN13", 6, {u"JAN13", u"EAN/JAN13"}, 0x20},
    {"     FTI", u"ITF", 7, {}, 0x40},
    {"!  (1NAE", u"EAN128", 8, {}, 0x10000},
    {"A821EDOC", u"Code128(A)", 9, {}, 0x80},
    {"B821EDOC", u"Code128(B)", 10, {}, 0x100},
    {"C821EDOC", u"Code128(C)", 11, {}, 0x200},
    {" R@A@DOC", u"Codabar", 1000, {u"NW-7", u"Code 2of7"}, 0x400},
    {"  714FDP", u"PDF 417", 1001, {}, 0x800},
    {" 714FDPM", u"MicroPDF 417", 1002, {}, 0x1000},
    {"XRTAMTAD", u"DataMatrix", 1003, {}, 0x2000},
    {"  EDOCRQ", u"QR Code", 1004, {}, 0x4000},
    {"EDOCIXAM", u"MaxiCode", -1, {}, 0x8000},
}};

// Names of the old type indexes 0 ... 14.
const std::array<const char16_t *, 15> OldIndexNames{
    u"Code39(1:2)", u"Code39(1:3)", u"Code39(2:3)", u"EAN8", u"EAN13", u"ITF", u"EAN128",
    u"Code128(A)", u"Code128(B)", u"Code128(C)", u"PDF 417", u"MicroPDF 417", u"DataMatrix",
    u"QR Code", u"Maxicode"};

// A null name matches nothing, which lets unused alias slots be passed in unchecked.
bool sameName(const char16_t *a, const QString &b)
{
    return a && QString::compare(QString::fromUtf16(a), b, Qt::CaseInsensitive) == 0;
}

// Returns the first matching row, or -1. Callers choose whether aliases count: "NW-7" finds
// Codabar only with them.
int rowOfName(const QString &name, bool withAliases)
{
    if (name.isEmpty())
        return -1;
    for (int i = 0; i < BarcodeTypeTable::RowCount; ++i) {
        const BarcodeTypeRow &row = Rows[std::size_t(i)];
        if (sameName(row.name, name))
            return i;
        if (withAliases && (sameName(row.aliases[0], name) || sameName(row.aliases[1], name)))
            return i;
    }
    return -1;
}

BarcodeTag tagOfRow(int row)
{
    return row < 0 ? BarcodeTag() : BarcodeTag::fromBytes(Rows[std::size_t(row)].tag);
}

} // namespace

namespace BarcodeTypeTable {

std::uint32_t symbologyBitOf(const BarcodeTag &tag)
{
    const BarcodeType type = typeOfTag(tag);
    return type == BarcodeType::None ? 0 : Rows[std::size_t(type)].symbologyBit;
}

const std::array<BarcodeTypeRow, RowCount> &rows()
{
    return Rows;
}

// The matching row's index is cast straight to the type. An all-zero tag is answered before the
// search.
BarcodeType typeOfTag(const BarcodeTag &tag)
{
    if (tag.isZero())
        return BarcodeType::None;
    for (int i = 0; i < RowCount; ++i) {
        if (tag == BarcodeTag::fromBytes(Rows[std::size_t(i)].tag))
            return BarcodeType(i);
    }
    return BarcodeType::None;
}

BarcodeTag tagOf(BarcodeType type)
{
    return type == BarcodeType::None ? BarcodeTag() : tagOfRow(int(type));
}

QString nameOf(BarcodeType type)
{
    return type == BarcodeType::None ? QString() : QString::fromUtf16(Rows[std::size_t(type)].name);
}

int groupOfId(int id)
{
    // Division truncates toward zero: 1 to 11 give 0, 1000 to 1004 give 1, and MaxiCode's -1 also
    // gives 0.
    return id / 1000;
}

bool isLinear(BarcodeType type)
{
    // Relies on the enum order, with the linear types in one unbroken range. Codabar counts as
    // linear here although its id places it in group 1.
    return type >= BarcodeType::Code39Ratio2 && type <= BarcodeType::Codabar;
}

BarcodeTag tagFromOldIndex(int index)
{
    if (index < 0 || index >= int(OldIndexNames.size()))
        return BarcodeTag();
    // Going through the name keeps old indexes independent of row order. Index 14, "Maxicode",
    // matches because case is ignored; index 2, "Code39(2:3)", matches no row and gives a default
    // tag.
    return tagOfRow(rowOfName(QString::fromUtf16(OldIndexNames[std::size_t(index)]), true));
}

} // namespace BarcodeTypeTable

BarcodeTag GetBarcodeTagByName(const QString &name)
{
    return tagOfRow(rowOfName(name, false));
}

BarcodeTag GetBarcodeTagById(int id)
{
    // The tag of the row after the one with this id: callers walk a group by feeding
    // back the id they got. 0 starts at the first row; the last row has no successor.
    if (id == 0)
        return tagOfRow(0);
    // Stopping before the last row keeps i + 1 in range. Id 11 leads to Codabar, 1004 to MaxiCode,
    // and MaxiCode's own -1 falls through to the default tag, which ends the walk.
    for (int i = 0; i < BarcodeTypeTable::RowCount - 1; ++i) {
        if (Rows[std::size_t(i)].id == id)
            return tagOfRow(i + 1);
    }
    return BarcodeTag();
}

int GetBarcodeGroupByTag(const BarcodeTag &tag)
{
    const BarcodeType type = BarcodeTypeTable::typeOfTag(tag);
    return type == BarcodeType::None ? -1 : BarcodeTypeTable::groupOfId(Rows[std::size_t(type)].id);
}

int GetBarcodeGroupByName(const QString &name)
{
    // Aliases are left out, as in GetBarcodeTagByName: "codabar" gives 1, "NW-7" gives -1.
    const int row = rowOfName(name, false);
    return row < 0 ? -1 : BarcodeTypeTable::groupOfId(Rows[std::size_t(row)].id);
}
