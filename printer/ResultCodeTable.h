#pragma once

// The printer SDK's result codes: each code with its symbol (also the key of its
// translated message) and an English description for the program log.

#include <algorithm>
#include <cstdint>
#include <span>

struct ResultCodeRow
{
    uint32_t code;
    const char16_t *symbol;
    const char16_t *description;
};

namespace ResultCodeTable {

std::span<const ResultCodeRow> all();
// nullptr for a code the table does not hold (0 included).
const ResultCodeRow *find(uint32_t code);

} // namespace ResultCodeTable
