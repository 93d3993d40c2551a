#pragma once

// ParseHexBytes: hexadecimal text to bytes. Blanks, tabs, CR and LF are skipped; two
// hexadecimal digits in a row give one byte; a lone digit followed by anything else gives
// a byte of that digit's value; any other character is skipped; at most 254 bytes.

#include <cstdint>
#include <string_view>
#include <vector>

std::vector<uint8_t> ParseHexBytes(std::string_view text);
