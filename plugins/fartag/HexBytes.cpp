/*
 * Turns loosely written hexadecimal text into bytes in a single pass, without ever reporting an
 * error.
 */
#include "HexBytes.h"

namespace {

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

std::vector<uint8_t> ParseHexBytes(std::string_view text)
{
    constexpr size_t MaxBytes = 254;
    std::vector<uint8_t> bytes;
    size_t i = 0;
    // A NUL ends the text even in the middle of the view, and whatever follows the 254th byte is
    // ignored.
    while (i < text.size() && text[i] != '\0' && bytes.size() < MaxBytes) {
        const int high = hexDigit(text[i]);
        if (high < 0) {
            ++i; // blanks and any other character
            continue;
        }
        // A digit pairs only with its direct neighbour, and the end of the text counts as no
        // digit: "1A 2 zF" gives 1A, 02, 0F.
        const int low = i + 1 < text.size() ? hexDigit(text[i + 1]) : -1;
        if (low < 0) {
            bytes.push_back(uint8_t(high));
            ++i;
        } else {
            bytes.push_back(uint8_t(high * 16 + low));
            i += 2;
        }
    }
    return bytes;
}
