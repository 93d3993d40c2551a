#pragma once

// The command icon strips: each strip is one picture of square icons of one size, the
// command ids in the strip's order. Registered in table order before the ribbon is
// built, so a later strip's icon of an id replaces an earlier one of that size.

#include <vector>

struct RibbonIconStrip
{
    int stripId;
    int size; // 16 or 32
    std::vector<int> commands;
};

namespace RibbonIconStrips {
const std::vector<RibbonIconStrip> &strips();
}
