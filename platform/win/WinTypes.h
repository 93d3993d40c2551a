#pragma once

// Win32 value types as the program's stored records and geometry use them.
// RECT is exclusive on the right and bottom, as on Windows.

#include <cstdint>

using DWORD = std::uint32_t;
using WORD = std::uint16_t;
using BYTE = std::uint8_t;
using LONG = std::int32_t;
using UINT = std::uint32_t;
using BOOL = std::int32_t;
using COLORREF = std::uint32_t; // 0x00BBGGRR: red in the low byte

struct POINT {
    LONG x = 0;
    LONG y = 0;
    friend bool operator==(const POINT &, const POINT &) = default;
};

struct SIZE {
    LONG cx = 0;
    LONG cy = 0;
    friend bool operator==(const SIZE &, const SIZE &) = default;
};

struct RECT {
    LONG left = 0;
    LONG top = 0;
    LONG right = 0;
    LONG bottom = 0;

    LONG width() const { return right - left; }
    LONG height() const { return bottom - top; }
    // Empty when it has no area (Windows' IsRectEmpty).
    bool isEmpty() const { return right <= left || bottom <= top; }
    // Right and bottom are outside the rectangle.
    bool contains(POINT p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
    void offset(LONG dx, LONG dy) { left += dx; right += dx; top += dy; bottom += dy; }
    void inflate(LONG dx, LONG dy) { left -= dx; right += dx; top -= dy; bottom += dy; }
    // Left above right and top above bottom (Windows' NormalizeRect).
    void normalize();
    friend bool operator==(const RECT &, const RECT &) = default;
};

// Windows' UnionRect: empty inputs are ignored; two empty inputs give an empty rectangle.
RECT unionRect(const RECT &a, const RECT &b);
// Windows' IntersectRect: an empty result is all zeros.
RECT intersectRect(const RECT &a, const RECT &b);

constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b)
{
    return COLORREF(r) | (COLORREF(g) << 8) | (COLORREF(b) << 16);
}
constexpr BYTE GetRValue(COLORREF c) { return BYTE(c & 0xFF); }
constexpr BYTE GetGValue(COLORREF c) { return BYTE((c >> 8) & 0xFF); }
constexpr BYTE GetBValue(COLORREF c) { return BYTE((c >> 16) & 0xFF); }

constexpr WORD LOWORD(DWORD v) { return WORD(v & 0xFFFF); }
constexpr WORD HIWORD(DWORD v) { return WORD((v >> 16) & 0xFFFF); }
constexpr DWORD MAKELONG(WORD lo, WORD hi) { return DWORD(lo) | (DWORD(hi) << 16); }

// number * numerator / denominator with a 64-bit intermediate, rounded half away
// from zero; -1 when the denominator is 0 or the result is outside +-(2^31 - 1).
int MulDiv(int number, int numerator, int denominator);
