#pragma once

// The barcode types a card can carry: their stored tags, display names, ids and groups,
// and the lookups the property pages, the ribbon and the design file use.

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>

// The 8-byte type tag stored in design files and clipboard records, byte for byte.
// Eight zero bytes mean "no type".
struct BarcodeTag
{
    std::array<char, 8> bytes{};

    static BarcodeTag fromBytes(const char *eight);
    bool isZero() const;
    friend bool operator==(const BarcodeTag &, const BarcodeTag &) = default;
};

// The barcode types by their place in the type table.
enum class BarcodeType {
    None = -1,
    Code39Ratio2,
    Code39Ratio3,
    Code39ExtRatio2,
    Code39ExtRatio3,
    Ean8,
    Ean13,
    Itf,
    Ean128,
    Code128A,
    Code128B,
    Code128C,
    Codabar,
    Pdf417,
    MicroPdf417,
    DataMatrix,
    QrCode,
    MaxiCode,
};

struct BarcodeTypeRow
{
    const char *tag;  // 8 bytes, as stored
    const char16_t *name;
    int id;
    std::array<const char16_t *, 2> aliases; // older names, nullptr when unused
    std::uint32_t symbologyBit;              // one bit per type; sets of types unite them
};

namespace BarcodeTypeTable {
constexpr int RowCount = 17;
const std::array<BarcodeTypeRow, RowCount> &rows();
// The row of a tag; BarcodeType::None for the zero tag or one not in the table.
BarcodeType typeOfTag(const BarcodeTag &tag);
BarcodeTag tagOf(BarcodeType type);
// The type's bit of the selection's barcode type set; 0 for a tag not in the table.
std::uint32_t symbologyBitOf(const BarcodeTag &tag);
QString nameOf(BarcodeType type);
// Group of a type id: id / 1000, truncated toward zero.
int groupOfId(int id);
// The linear types drawn from bar sequences (MaxiCode sits in group 0 but is a matrix).
bool isLinear(BarcodeType type);
// Design files before 1.0.8 store an index into an older name list; the tag of the row
// whose name or alias matches, the zero tag when none does or the index is out of range.
BarcodeTag tagFromOldIndex(int index);
} // namespace BarcodeTypeTable

// Lookups under the names the rest of the program calls them by. Names compare
// without case.
BarcodeTag GetBarcodeTagByName(const QString &name);
BarcodeTag GetBarcodeTagById(int id);
int GetBarcodeGroupByTag(const BarcodeTag &tag);
int GetBarcodeGroupByName(const QString &name);
