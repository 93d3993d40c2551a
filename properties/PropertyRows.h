#pragma once

// The compare of the selection scan as data: each row names a word-0 mask bit, the
// element field it compares and the read-block field it fills. A bit is cleared where
// two objects differ; afterwards the read block starts from its defaults and takes
// the first object's value of every row whose bit is still set.

#include "ObjPropBits.h"

#include "document/CGBase.h"

#include <array>

template<typename Block>
struct PropertyRow {
    std::uint32_t bit;
    bool (*differs)(const CGBase &, const CGBase &);
    void (*take)(Block &, const CGBase &); // null for a property only compared
};

template<typename Block, std::uint32_t Bit, auto ElementField, auto BlockField = nullptr>
constexpr PropertyRow<Block> propertyRow()
{
    PropertyRow<Block> row{Bit, [](const CGBase &a, const CGBase &b) { return a.*ElementField != b.*ElementField; },
                           nullptr};
    if constexpr (BlockField != nullptr)
        row.take = [](Block &block, const CGBase &e) { block.*BlockField = e.*ElementField; };
    return row;
}

template<typename Block, std::size_t N>
void compareRows(ObjPropMask &same, const std::array<PropertyRow<Block>, N> &rows, const CGBase &first,
                 const CGBase &other, Block &read, const Block &defaults)
{
    for (const PropertyRow<Block> &row : rows) {
        if (row.differs(first, other))
            ObjPropBits::clear(same, ObjPropBits::W1, row.bit);
    }
    read = defaults;
    for (const PropertyRow<Block> &row : rows) {
        if (row.take && same.has(ObjPropBits::W1, row.bit))
            row.take(read, first);
    }
}
