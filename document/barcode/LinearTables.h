#pragma once

// Bar and space patterns of the linear symbologies, as element widths bar first:
// '1' narrow, '2' wide for the narrow/wide codes; module counts for EAN and Code 128.

#include <array>

namespace LinearTables {

// Code 39: the 43 data characters and the start/stop asterisk, nine elements each.
struct Code39Entry
{
    char character;
    const char *widths;
};
extern const std::array<Code39Entry, 44> Code39;
// Code 39 full ASCII: the one or two Code 39 characters for each code 0 ... 127.
extern const std::array<const char *, 128> Code39FullAscii;

// EAN digit patterns: set A (odd parity) starting with a space; set B (even parity) and
// set C (right-hand) are derived from it.
extern const std::array<const char *, 10> EanSetA;
extern const std::array<const char *, 10> EanSetB;
// EAN-13: parity of the six left digits chosen by the first digit ('A' or 'B').
extern const std::array<const char *, 10> Ean13Parity;

// Interleaved 2 of 5: five narrow/wide elements per digit.
extern const std::array<const char *, 10> Itf;

// Code 128: values 0 ... 106 (106 is the stop with its termination bar).
extern const std::array<const char *, 107> Code128;

// Codabar: the 20 characters and their seven elements.
struct CodabarEntry
{
    char character;
    const char *widths;
};
extern const std::array<CodabarEntry, 20> Codabar;

} // namespace LinearTables
