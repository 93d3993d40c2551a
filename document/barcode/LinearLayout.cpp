/*
 * Turns an encoded linear symbol into bar and text positions and places them in a frame. layout()
 * gets the element widths for the symbol's family, then walks the characters with one running
 * position from which both bars and text cells are taken. With fit set the widths stay fractional;
 * without it a whole-number narrow or module width is chosen. fitSize() looks for the size to lay
 * out with, scale() stretches a finished geometry, and place() comes last, since it rounds,
 * centres and rotates.
 */
#include "document/barcode/LinearLayout.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

double pitchOf(int size)
{
    return size * 300.0 / 72.0;
}

// Halves go up on both sides of zero (-2.5 gives -2), so positions left of the symbol's start
// round the same way as those right of it.
int rounded(double v)
{
    return int(std::floor(v + 0.5));
}

// Whole-number mode: the floor or the ceiling of the fractional width, whichever brings
// the symbol's total closer to its fractional length; the ceiling on a tie.
int wholeWidth(double fractional, const std::function<double(int)> &total, double target)
{
    // Neither candidate may drop to 0, which would leave elements without width.
    const int low = std::max(1, int(std::floor(fractional)));
    const int high = std::max(1, int(std::ceil(fractional)));
    return std::abs(total(high) - target) <= std::abs(total(low) - target) ? high : low;
}

int wideCount(const LinearChar &c)
{
    return int(std::count(c.widths.begin(), c.widths.end(), '2'));
}

struct Widths
{
    bool modular = false;
    double module = 0;
    QVector<double> narrow; // per character
    QVector<double> wide;
    double gap = 0;
    int length = 0;
};

// A character is six narrow and three wide elements plus a gap, so 3r + 7 narrow widths fill the
// pitch. At size 12 and ratio 3 the pitch is 50 and the narrow width 3.125; in whole-number mode 3
// gives 48 and 4 gives 64, so 3 is taken. The ratio has to be 2 or 3, since the 13 and 16 units
// hold for no other.
Widths code39Widths(const LinearCode &code, int size, bool fit, int ratio)
{
    const int count = int(code.chars.size());
    const double pitch = pitchOf(size);
    const double r = ratio == 2 ? 2.2 : 3.0;
    Widths w;
    double narrow = pitch / (3 * r + 7);
    double wide = r * narrow;
    if (fit) {
        w.length = rounded(count * pitch);
    } else {
        const int perChar = ratio == 2 ? 13 : 16;
        const int n = wholeWidth(narrow, [&](int n) { return double(perChar * n); }, pitch);
        narrow = n;
        wide = ratio * n;
        w.length = count * perChar * n;
    }
    w.narrow.fill(narrow, count);
    w.wide.fill(wide, count);
    w.gap = narrow;
    return w;
}

// The target allows half a pitch per digit. For EAN-8 at size 12 it is 25 * 8 = 200, and 200 / 67
// is about 2.99; whole-number mode compares 134 with 201 and takes 3.
Widths eanWidths(int modules, int digitWeight, int size, bool fit)
{
    const double target = MulDiv(size, 300, 144) * double(digitWeight);
    double module = target / modules;
    if (!fit)
        module = wholeWidth(module, [&](int n) { return double(modules * n); }, target);
    Widths w;
    w.modular = true;
    w.module = module;
    w.length = fit ? rounded(modules * module) : modules * int(module);
    return w;
}

Widths itfWidths(const LinearCode &code, int size, bool fit)
{
    // A digit has three narrow and two wide elements, 7 narrow widths in all; start and stop take
    // 4 each, hence the 8.
    const int units = int(code.text.size()) * 7 + 8;
    double narrow = pitchOf(size) / 7;
    if (!fit)
        narrow = wholeWidth(narrow, [&](int n) { return double(units * n); }, units * narrow);
    Widths w;
    w.narrow.fill(narrow, code.chars.size());
    w.wide.fill(2 * narrow, code.chars.size());
    w.length = fit ? rounded(units * narrow) : units * int(narrow);
    return w;
}

Widths code128Widths(const LinearCode &code, int size, bool fit)
{
    const int pitch = MulDiv(size, 300, 72);
    // Counts the data and check characters, without start and stop. The module is chosen so that
    // the whole symbol, 11 modules per character and 13 for the stop, is u pitches long: with u =
    // 3 at size 12 it is 150 / 57 = 2.63, and whole-number mode takes 3 for a length of 171.
    const int u = int(code.chars.size()) - 2;
    double module = double(pitch) * u / (11 * u + 24);
    Widths w;
    w.modular = true;
    if (fit) {
        // The width of a data character is rounded before it is multiplied. fitLength() does the
        // same sum, so the two must change together.
        w.length = int(u * double(rounded(11 * module)) + 11 * module + 13 * module + 0.5);
    } else {
        const int n = wholeWidth(module, [&](int n) { return double((11 * u + 24) * n); }, double(pitch) * u);
        module = n;
        w.length = (11 * u + 24) * n;
    }
    w.module = module;
    return w;
}

// Every Codabar character has the same pitch: characters with three wide elements use
// a smaller narrow width than those with two.
Widths codabarWidths(const LinearCode &code, int size, bool fit)
{
    const int count = int(code.chars.size());
    const double pitch = pitchOf(size);
    const double r = fit && size > 7 ? 2.5 : 2.0;
    const double gap = pitch / (2 * r + 5);
    Widths w;
    if (fit) {
        for (const LinearChar &c : code.chars) {
            // With two wide elements of seven a character is 2r + 5 narrow widths, with three it
            // is 3r + 4. At r = 2.5 and a pitch of 50 the narrow widths are 5 and about 4.35.
            const double narrow = wideCount(c) == 2 ? pitch / (2 * r + 5) : pitch / (3 * r + 4);
            w.narrow.append(narrow);
            w.wide.append(r * narrow);
        }
        w.gap = gap;
        w.length = rounded((count - 1) * gap + count * pitch);
        return w;
    }
    const auto total = [&](int n) {
        int sum = (count - 1) * n;
        for (const LinearChar &c : code.chars)
            sum += (wideCount(c) == 2 ? 9 : 10) * n;
        return double(sum);
    };
    // One width n now serves all characters, so they come out 9n or 10n wide and the equal pitch
    // is given up for whole numbers.
    const int n = wholeWidth(gap, total, (count - 1) * gap + count * pitch);
    w.narrow.fill(n, count);
    w.wide.fill(2 * n, count);
    w.gap = n;
    w.length = int(total(n));
    return w;
}

Widths widthsFor(const LinearCode &code, int size, bool fit, int code39Ratio)
{
    switch (code.family) {
    case LinearFamily::Code39: return code39Widths(code, size, fit, code39Ratio);
    // 67 is 3 + 28 + 5 + 28 + 3 modules, and the 95 below is 3 + 42 + 5 + 42 + 3: the guards and
    // seven modules per digit.
    case LinearFamily::Ean8: return eanWidths(67, 8, size, fit);
    case LinearFamily::Ean13: return eanWidths(95, 13, size, fit);
    case LinearFamily::Itf: return itfWidths(code, size, fit);
    case LinearFamily::Code128: return code128Widths(code, size, fit);
    case LinearFamily::Codabar: return codabarWidths(code, size, fit);
    }
    return {};
}

// Has to name the same families as LinearCode::modules(), or the drawn bars and the module string
// would differ.
bool hasGaps(LinearFamily family)
{
    return family == LinearFamily::Code39 || family == LinearFamily::Codabar;
}

} // namespace

namespace LinearLayout {

LinearGeometry layout(const LinearCode &code, int size, bool fit, int code39Ratio)
{
    LinearGeometry g;
    if (code.isEmpty())
        return g;
    const Widths w = widthsFor(code, size, fit, code39Ratio);
    g.length = w.length;
    g.narrow = w.modular ? w.module : w.narrow.value(0);
    g.wide = w.modular ? 2 * w.module : w.wide.value(0);

    QVector<double> starts;
    QVector<double> ends;
    double x = 0;
    for (int i = 0; i < code.chars.size(); ++i) {
        const LinearChar &c = code.chars[i];
        starts.append(x);
        bool bar = c.firstIsBar;
        for (char digit : c.widths) {
            const double width = w.modular ? (digit - '0') * w.module : digit == '1' ? w.narrow[i] : w.wide[i];
            if (bar)
                g.bars.append({x, x + width, c.fullHeight});
            x += width;
            bar = !bar;
        }
        ends.append(x);
        if (hasGaps(code.family) && i + 1 < code.chars.size())
            x += w.gap;
    }

    const auto charWidth = [&](int i) { return ends[i] - starts[i]; };
    if (code.spreadText) {
        // The typed text spans the data and check characters.
        const double from = starts.value(1);
        const double to = ends.value(ends.size() - 2);
        const double each = (to - from) / std::max<qsizetype>(1, code.text.size());
        for (int i = 0; i < code.text.size(); ++i)
            g.cells.append({from + i * each, each});
    } else if (code.centreText) {
        const int lastText = int(code.text.size()) - 1;
        // For "*a*" the symbol has four characters. If they start at 0, 50, 100 and 150, the third
        // text character would stand at 100, so the text moves by (150 - 100) / 2 = 25.
        const double shift = (starts.back() - starts.value(lastText)) / 2;
        for (int i = 0; i <= lastText; ++i)
            g.cells.append({starts[i] + shift, charWidth(i)});
    } else {
        for (const TextCell &cell : code.cells) {
            const double width = charWidth(cell.symbolChar);
            g.cells.append({starts[cell.symbolChar] + cell.offset * width, cell.span * width});
        }
    }
    return g;
}

double fitLength(const LinearCode &code, int n, bool showText)
{
    const int count = int(code.chars.size());
    switch (code.family) {
    case LinearFamily::Code39:
        return double(count) * MulDiv(n, 300, 72);
    case LinearFamily::Ean8:
        return std::trunc(MulDiv(n, 300, 144) / 7.0 * 67);
    case LinearFamily::Ean13: {
        const double m = 13.0 * MulDiv(n, 300, 144) / 95;
        return std::trunc(m * 95) + (showText ? std::trunc(m * 10 + 0.5) : 0);
    }
    case LinearFamily::Itf:
        return (code.text.size() * 7 + 8) * n * 300.0 / 72 / 7;
    case LinearFamily::Code128: {
        const int u = count - 2;
        const double d = double(u) * MulDiv(n, 300, 72) / (11 * u + 24);
        return std::trunc(u * std::trunc(11 * d + 0.5) + 11 * d + 13 * d + 0.5);
    }
    case LinearFamily::Codabar:
        break;
    }
    return 0;
}

// Tries the sizes up to 255 without stopping at the first that is too long, so the largest fitting
// one wins. Interleaved 2 of 5 with four digits is about 21.4 n long: in a frame of 250, 11 fits
// with 235.7 and 12 does not with 257.1. The result is 1 when no larger size fits.
int fitSize(const LinearCode &code, int frameLength, bool showText)
{
    int best = 1;
    for (int n = 2; n <= 255; ++n) {
        if (fitLength(code, n, showText) <= frameLength)
            best = n;
    }
    return best;
}

void scale(LinearGeometry &geometry, double factor)
{
    for (LinearGeometry::Bar &bar : geometry.bars) {
        bar.from *= factor;
        bar.to *= factor;
    }
    for (auto &[from, width] : geometry.cells) {
        from *= factor;
        width *= factor;
    }
    geometry.narrow *= factor;
    geometry.wide *= factor;
    // The length is cut down, not rounded: 171 scaled by 0.5 gives 85. Bars and cells stay
    // fractional until place() rounds them.
    geometry.length = int(std::floor(geometry.length * factor));
}

// Centres the symbol along the frame; one longer than the frame sticks out at both ends, and
// drawing.frame grows to take it in. Bars are added to those the drawing already holds, while the
// character positions are replaced.
void place(const LinearGeometry &geometry, const RECT &frame, int rotation, int textBand,
           BarcodeDrawing &drawing)
{
    const bool horizontal = rotation == 0 || rotation == 180;
    const bool reversed = rotation == 180 || rotation == 270;
    const int frameStart = horizontal ? frame.left : frame.top;
    const int frameLength = horizontal ? frame.width() : frame.height();
    const int length = geometry.length;
    const int start = frameStart + (frameLength - length) / 2;

    drawing.symbolRect = horizontal ? RECT{start + 1, frame.top + 1, start + length, frame.bottom}
                                    : RECT{frame.left + 1, start + 1, frame.right, start + length};
    drawing.frame = unionRect(frame, drawing.symbolRect);
    drawing.hasSymbol = true;

    // Along the symbol, from the far end at 180 and 270 degrees.
    const auto along = [&](double from, double to) {
        // Both edges are rounded rather than the width, so rounding errors do not add up along the
        // symbol. When reversed, the edges swap as well to keep the smaller first: with length
        // 171, a bar from 0 to 3 lands at 168 to 171.
        const int a = rounded(from);
        const int b = rounded(to);
        return reversed ? std::pair<int, int>{start + length - b, start + length - a}
                        : std::pair<int, int>{start + a, start + b};
    };
    for (const LinearGeometry::Bar &bar : geometry.bars) {
        const auto [a, b] = along(bar.from, bar.to);
        const int band = bar.fullHeight ? 0 : textBand;
        QRectF rect;
        // The text band is left free below the bars at 0 degrees, above them at 180, on the left
        // at 90 and on the right otherwise.
        switch (rotation) {
        case 0: rect = QRectF(a, frame.top, b - a, frame.height() - band); break;
        case 180: rect = QRectF(a, frame.top + band, b - a, frame.height() - band); break;
        case 90: rect = QRectF(frame.left + band, a, frame.width() - band, b - a); break;
        default: rect = QRectF(frame.left, a, frame.width() - band, b - a); break;
        }
        // A bar whose edges round to the same place, or whose frame is no deeper than the band,
        // leaves no rectangle.
        if (rect.width() > 0 && rect.height() > 0)
            drawing.bars.append(rect);
    }
    drawing.charPositions.clear();
    for (const auto &[from, width] : geometry.cells) {
        const auto [a, b] = along(from, from + width);
        drawing.charPositions.append({a, b - a});
    }
}

} // namespace LinearLayout
