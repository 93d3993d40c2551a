/*
 * Places text in a frame by settling the font first, then the lines, then their positions. The
 * layout splits the text into paragraphs, adjusts the font for fit mode or printer aspect and then
 * for doubling, wraps if asked, and measures with that final font. One helper gives the place
 * along a line and another the place across the lines; the anchors combine the two for each
 * rotation. Later steps use the sizes found by earlier ones, so their order matters.
 */
#include "TextLayout.h"

#include "TextMeasurer.h"

#include <algorithm>

namespace {

constexpr int MinimumFitHeight = 8;

bool isQuarterTurn(int rotation)
{
    return rotation == 90 || rotation == 270;
}

QString trimmedLeft(const QString &s)
{
    qsizetype i = 0;
    while (i < s.size() && s[i].isSpace())
        ++i;
    return s.mid(i);
}

QString trimmedRight(const QString &s)
{
    qsizetype n = s.size();
    while (n > 0 && s[n - 1].isSpace())
        --n;
    return s.left(n);
}

// In-line place of a line of width w.
int inlinePlace(int align, int rotation, int w, const RECT &r)
{
    // The low four bits align along the line: 1 centres, 2 goes to the far end, and other values,
    // justified 3 among them, to the near end. The result is the lower coordinate of the line's
    // span. At 270 degrees text reads upwards, so its near end is the bottom.
    const int h = align & 0xF;
    if (rotation == 90) {
        return h == 1 ? (r.bottom - w - r.top) / 2 + r.top : h == 2 ? r.bottom - w : r.top;
    }
    if (rotation == 270) {
        return h == 1 ? (r.bottom - w - r.top) / 2 + r.top : h == 2 ? r.top : r.bottom - w;
    }
    return h == 1 ? (r.right - w - r.left) / 2 + r.left : h == 2 ? r.right - w : r.left;
}

// Place of the block of lines, of height bh, across the lines.
int blockPlace(int align, int rotation, int bh, bool fit, const RECT &r)
{
    // The next four bits align the block across the lines: 1 centres it, and 2 picks the edge
    // opposite to that of the other values. For quarter turns, fit mode swaps those two edges.
    // Alignment 0x11 therefore centres both ways.
    const int v = (align >> 4) & 0xF;
    if (rotation == 90) {
        if (v == 1)
            return (r.right - bh - r.left) / 2 + r.left;
        if (v == 2)
            return fit ? r.right - bh : r.left;
        return fit ? r.left : r.right - bh;
    }
    if (rotation == 270) {
        if (v == 1)
            return (r.right - bh - r.left) / 2 + r.left;
        if (v == 2)
            return fit ? r.left : r.right - bh;
        return fit ? r.right - bh : r.left;
    }
    return v == 1 ? (r.bottom - bh - r.top) / 2 + r.top : v == 2 ? r.bottom - bh : r.top;
}

} // namespace

QStringList TextLayout::splitLines(const QString &text)
{
    QString s = text;
    s.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
    // CR LF pairs must go before lone CRs, or each pair would break the line twice.
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return s.split(QLatin1Char('\n'));
}

QStringList TextLayout::wrapParagraph(const QString &paragraph, int maxExtent, const TextMeasurer &measurer,
                                      const TextFont &font)
{
    QStringList lines;
    QString rest = trimmedLeft(paragraph);
    if (rest.isEmpty()) {
        // A blank paragraph still yields one line, so it keeps its height in the block.
        lines << QString();
        return lines;
    }
    while (!rest.isEmpty()) {
        // fitCount may return 0 in a very narrow frame; taking at least one character makes the
        // loop end.
        const int fit = std::max(1, measurer.fitCount(font, rest, maxExtent));
        qsizetype take = std::min<qsizetype>(fit, rest.size());
        if (take < rest.size()) {
            // Looks back for the last white space inside the fitting part. With "ab cd ef" and a
            // fit of 4, the space at index 2 ends the line, leaving "ab" and then "cd ef". If none
            // is found, the word is cut at the fit.
            for (qsizetype k = take - 1; k >= 1; --k) {
                if (rest[k].isSpace()) {
                    take = k;
                    break;
                }
            }
        }
        lines << trimmedRight(rest.left(take));
        rest = trimmedLeft(rest.mid(take));
    }
    return lines;
}

int TextLayout::fitHeight(const QStringList &lines, int width, int height, const TextMeasurer &measurer,
                          TextFont font)
{
    // This changes the by-value copy of the font, so the caller's height is untouched.
    const auto fits = [&](int h) {
        font.height = h;
        int widest = 0;
        for (const QString &line : lines)
            widest = std::max(widest, measurer.width(font, line));
        return widest <= width && qint64(lines.size()) * measurer.lineHeight(font) <= height;
    };
    // Heights beyond the frame's larger side cannot fit; the bound also ends the
    // search for a measurer whose lines stop growing.
    const int limit = std::max({width, height, MinimumFitHeight});
    // The starting height is not tested itself, so the result 8 can also mean that the text does
    // not fit. The search stops at the first height that fails.
    int best = MinimumFitHeight;
    while (best < limit && fits(best + 1))
        ++best;
    return best;
}

// Differences of rounded-down running totals add up to exactly the spare length. Four characters
// with 7 to spare have 3 gaps, which get 2, 2 and 3. With a single character, or nothing to spare,
// the advances come back unchanged.
std::vector<int> TextLayout::justify(std::vector<int> advances, int spare)
{
    const qint64 gaps = qint64(advances.size()) - 1;
    if (gaps < 1 || spare < 1)
        return advances;
    // Each gap gets its share; the running remainder adds a unit where it crosses a
    // whole one.
    for (qint64 i = 0; i < gaps; ++i)
        advances[size_t(i)] += int((i + 1) * spare / gaps - i * spare / gaps);
    return advances;
}

TextLayoutResult TextLayout::layout(const TextLayoutInput &in, const TextMeasurer &measurer)
{
    TextLayoutResult out;
    const RECT &r = in.inner;
    const std::uint32_t mode = TextOption::modeOf(in.textOptions);
    const bool fit = mode == TextOption::FitToFrame;
    const bool turned = isQuarterTurn(in.rotation);

    TextFont font = in.font;
    const QStringList paragraphs = splitLines(in.text);
    if (fit) {
        // Quarter-turned lines run along the frame's height, so the two limits change places.
        const int w = turned ? r.height() : r.width();
        const int h = turned ? r.width() : r.height();
        font.height = fitHeight(paragraphs, w, h, measurer, font);
    } else if (in.printerXResolution > 0 && in.printerYResolution > 0
               && std::max(in.printerXResolution, in.printerYResolution)
                          / std::min(in.printerXResolution, in.printerYResolution)
                      > 1) {
        // Characters keep their shape on a printer whose dots are not square.
        TextFont natural = font;
        // Finds the explicit width that reproduces the natural text width. At height 20, if the
        // text measures 300 naturally and 600 with width 20, the result is 10. The ratio test
        // above divides integers, so 300 by 600 qualifies and 300 by 400 does not.
        natural.width = 0;
        TextFont square = font;
        square.width = font.height;
        const int w0 = measurer.width(natural, in.text);
        const int wh = measurer.width(square, in.text);
        if (wh > 0)
            font.width = int(qint64(font.height) * w0 / wh);
    }
    // Doubling follows fitting, so doubled text may outgrow the frame. The average width is taken
    // while the height is still single.
    if (in.doubleWidth)
        font.width = 2 * measurer.averageCharWidth(font);
    if (in.doubleHeight)
        font.height = 2 * measurer.lineHeight(font);
    out.font = font;

    QStringList lines;
    if (mode == TextOption::WordWrap) {
        const int extent = turned ? r.height() : r.width();
        for (const QString &p : paragraphs)
            lines << wrapParagraph(p, extent, measurer, font);
    } else {
        lines = paragraphs;
    }

    const int h = measurer.lineHeight(font);
    const int n = int(lines.size());
    const int bh = n * h;
    out.lineHeight = h;
    // From here q is the block's edge across the lines and p the line's lower edge along them.
    const int q = blockPlace(in.alignment, in.rotation, bh, fit, r);
    const bool justify = (in.alignment & 0xF) == 3;
    for (int i = 0; i < n; ++i) {
        TextLayoutLine line;
        line.text = lines[i];
        if (!line.text.isEmpty()) {
            line.advances = measurer.advances(font, line.text);
            line.width = measurer.width(font, line.text);
            const int w = line.width;
            const int p = inlinePlace(in.alignment, in.rotation, w, r);
            if (justify && line.text.size() >= 2) {
                // The width stays natural; only the advances grow. The last line of a paragraph is
                // spread like the others. The class name is needed because the local flag hides
                // the method.
                line.advances = TextLayout::justify(line.advances, (turned ? r.height() : r.width()) - w);
                line.justified = true;
            }
            switch (in.rotation) {
            case 90:
                // After this turn the lines stack from right to left. With q 10 and two lines of
                // height 20, the anchors lie at x 50 and 30.
                line.anchor = POINT{q + bh - i * h, p};
                break;
            case 180:
                // Mirrors the upright place through the frame's centre. In a frame from 0 to 100,
                // a line of width 30 placed at 0 gets its anchor at 100 and reads back to 70.
                line.anchor = POINT{2 * ((r.right - w - r.left) / 2 + r.left) + w - p,
                                    2 * ((r.bottom - bh - r.top) / 2 + r.top) + bh - i * h - q};
                break;
            case 270:
                // The line reads upwards, so it starts at the lower end of its span.
                line.anchor = POINT{q + i * h, p + w};
                break;
            default:
                line.anchor = POINT{p, q + i * h};
                break;
            }
        }
        out.lines.push_back(std::move(line));
    }

    RECT block;
    // The block spans the frame's full length along the lines, whatever their widths. At 180
    // degrees it is mirrored: in a frame from 0 to 100, a block 40 high placed at 0 covers 60 to
    // 100.
    if (in.rotation == 180)
        block = RECT{r.left, r.bottom + r.top - q - bh, r.right, r.bottom + r.top - q};
    else if (turned)
        block = RECT{q, r.top, q + bh, r.bottom};
    else
        block = RECT{r.left, q, r.right, q + bh};
    out.textRect = intersectRect(block, r);
    return out;
}
