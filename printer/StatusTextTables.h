#pragma once

// The status-text tables of the printer families: each row tests one status value (s0
// to s3) with a 64-bit mask and names the logged symbol and the key of its text. A
// group row gates the rows below it, up to the next group row: they are tested only
// when the group's mask finds a set bit.

#include <cstdint>
#include <span>

struct StatusTextRow
{
    bool group;
    int value;      // s0 to s3
    uint64_t mask;
    const char16_t *symbol;
    const char16_t *key;
};

namespace StatusTextTables {

std::span<const StatusTextRow> vanta();
std::span<const StatusTextRow> vanta31();
std::span<const StatusTextRow> vanta32();
std::span<const StatusTextRow> vanta71();
std::span<const StatusTextRow> vanta60();
std::span<const StatusTextRow> vanta60x();

} // namespace StatusTextTables
