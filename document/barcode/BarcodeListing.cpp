/*
 * Answers list id, group and name queries from one constant table in list order. Tags and names
 * are first resolved to a type by the type table, then looked up here.
 */
#include "BarcodeListing.h"

namespace BarcodeListing {

namespace {

// These ids differ from the type table's: Codabar is 11 here but 1000 there, so the two must not
// be mixed.
const std::array<Entry, BarcodeTypeTable::RowCount> Entries{{
    {BarcodeType::Code39Ratio2, 0},
    {BarcodeType::Code39Ratio3, 1},
    {BarcodeType::Code39ExtRatio2, 2},
    {BarcodeType::Code39ExtRatio3, 3},
    {BarcodeType::Ean8, 4},
    {BarcodeType::Ean13, 5},
    {BarcodeType::Itf, 6},
    {BarcodeType::Ean128, 7},
    {BarcodeType::Code128A, 8},
    {BarcodeType::Code128B, 9},
    {BarcodeType::Code128C, 10},
    {BarcodeType::Codabar, 11},
    {BarcodeType::Pdf417, 1000},
    {BarcodeType::MicroPdf417, 1001},
    {BarcodeType::DataMatrix, 1002},
    {BarcodeType::QrCode, 1003},
    {BarcodeType::MaxiCode, 1004},
}};

} // namespace

const std::array<Entry, BarcodeTypeTable::RowCount> &entries()
{
    return Entries;
}

int listIdOf(BarcodeType type)
{
    for (const Entry &e : Entries)
        if (e.type == type)
            return e.listId;
    return -1;
}

int groupOf(BarcodeType type)
{
    const int id = listIdOf(type);
    // The check comes first because -1 / 1000 is 0, which would report an unknown type as
    // one-dimensional.
    return id < 0 ? -1 : id / 1000;
}

int groupOfName(const QString &name)
{
    // Aliases are not searched, so "JAN13" gives -1.
    return groupOfTag(GetBarcodeTagByName(name));
}

int groupOfTag(const BarcodeTag &tag)
{
    return groupOf(BarcodeTypeTable::typeOfTag(tag));
}

QStringList namesOf(int group)
{
    QStringList names;
    for (const Entry &e : Entries)
        if (e.listId / 1000 == group)
            names << BarcodeTypeTable::nameOf(e.type);
    return names;
}

} // namespace BarcodeListing
