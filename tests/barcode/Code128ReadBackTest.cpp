// Code 128 read back from the drawn bars the way a scanner reads it: the runs of one
// pixel row become modules, the modules symbol values, and the values characters by
// the code sets and their Shift and switch characters.

#include "RenderHelpers.h"

#include "document/barcode/BarcodeBuilder.h"
#include "document/barcode/LinearTables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

namespace {

std::optional<int> valueOfPattern(const QByteArray &widths)
{
    for (int v = 0; v < int(LinearTables::Code128.size()); ++v) {
        if (widths == QByteArray(LinearTables::Code128[size_t(v)]))
            return v;
    }
    return std::nullopt;
}

// The symbol values from start to stop, or nothing when the runs are no Code 128.
std::optional<QVector<int>> symbolValues(const QVector<int> &runs)
{
    if (runs.isEmpty())
        return std::nullopt;
    const int module = *std::min_element(runs.begin(), runs.end());
    QVector<int> values;
    for (int i = 0; i < runs.size();) {
        const int count = runs.size() - i == 7 ? 7 : 6; // the stop has its termination bar
        if (runs.size() - i < count)
            return std::nullopt;
        QByteArray widths;
        for (int k = 0; k < count; ++k) {
            if (runs[i + k] % module)
                return std::nullopt;
            widths.append(char('0' + runs[i + k] / module));
        }
        const std::optional<int> value = valueOfPattern(widths);
        if (!value)
            return std::nullopt;
        values.append(*value);
        i += count;
    }
    return values;
}

enum class Set { A, B, C };

// The characters the values carry, after the check character has been verified.
std::optional<QString> decode(const QVector<int> &values)
{
    if (values.size() < 3 || values.back() != 106 || values.front() < 103 || values.front() > 105)
        return std::nullopt;
    int sum = values.front();
    for (int i = 1; i < values.size() - 2; ++i)
        sum += i * values[i];
    if (sum % 103 != values[values.size() - 2])
        return std::nullopt;

    Set set = values.front() == 103 ? Set::A : values.front() == 104 ? Set::B : Set::C;
    const auto character = [](Set in, int v) -> QChar {
        if (in == Set::A)
            return QChar(v < 64 ? v + 32 : v - 64);
        return QChar(v + 32);
    };
    QString out;
    for (int i = 1; i < values.size() - 2; ++i) {
        const int v = values[i];
        if (set == Set::C && v < 100) {
            out += QString::number(v / 10) + QString::number(v % 10);
        } else if (v == 98 && set != Set::C) {
            if (++i >= values.size() - 2)
                return std::nullopt;
            out += character(set == Set::A ? Set::B : Set::A, values[i]);
        } else if (v == 99 || v == 100 || v == 101) {
            set = v == 99 ? Set::C : v == 100 ? Set::B : Set::A;
        } else if (v < 96) {
            out += character(set, v);
        } else {
            return std::nullopt;
        }
    }
    return out;
}

} // namespace

// Set A's values from 64 up are control characters; the six characters beyond "_"
// that an operator can type used to come out as ESC, FS, GS and the like.
TEST(Code128ReadBack, SetACarriesWhatWasTyped)
{
    struct Case
    {
        const char *name;
        QString data;
    };
    const Case cases[] = {
        {"braces inside", QStringLiteral("PART{7}")},
        {"grave accent alone", QStringLiteral("`")},
        {"bar between letters", QStringLiteral("A|B")},
        {"tilde first", QStringLiteral("~X")},
        {"delete last", QStringLiteral("AB") + QChar(127)},
        {"all six in a row", QStringLiteral("`{|}~") + QChar(127)},
        {"lower case with a brace", QStringLiteral("part{7}")},
        {"nothing to shift", QStringLiteral("KALVIO-0042_")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        BarcodeRequest request = requestFor(u"Code128(A)", c.data, RECT{20, 30, 1980, 230}, 12);
        request.flags = BarcodeFlag::ShowText;
        const BarcodeDrawing drawing = BarcodeBuilder::build(request);
        ASSERT_TRUE(drawing.hasSymbol);
        const QImage image = renderDrawing(drawing, QSize(2000, 260));
        const auto values = symbolValues(darkRuns(image, QPoint(0, 40), QPoint(1, 0), 2000));
        ASSERT_TRUE(values.has_value()) << "the bars are no Code 128";
        const std::optional<QString> read = decode(*values);
        ASSERT_TRUE(read.has_value()) << "the symbol does not decode";
        // Set A upper-cases what it is given; nothing else changes.
        EXPECT_EQ(*read, c.data.toUpper());
        // The text under the bars is the data as typed, then the check character.
        QString shown;
        for (const BarcodeGlyph &glyph : drawing.glyphs)
            shown += glyph.character;
        EXPECT_EQ(shown.chopped(1), c.data.toUpper());
        EXPECT_EQ(shown.back(), QChar((*values)[values->size() - 2] + 32));
    }
}

// A frame no taller than the text band used to draw the text alone and still report
// a symbol.
TEST(LinearDraw, FrameTheTextBandFillsDrawsNothing)
{
    const int band = BarcodeBuilder::textBandHeight(12, false);
    struct Case
    {
        const char *name;
        const char16_t *type;
        QString data;
        int rotation;
        int across; // the frame's extent across the bars
        bool drawn;
    };
    const Case cases[] = {
        {"Code 128 exactly the band", u"Code128(A)", QStringLiteral("AB{"), 0, band, false},
        {"Code 128 thinner than the band", u"Code128(B)", QStringLiteral("Ab"), 180, band / 2, false},
        {"EAN-13 whose guards would run the full height", u"EAN13", QStringLiteral("490123456789"), 0, band, false},
        {"Code 39 turned, the band across its width", u"Code39(1:2)", QStringLiteral("ABC"), 90, band, false},
        {"Codabar, which keeps the band empty", u"Codabar", QStringLiteral("A1234B"), 270, band, false},
        {"one unit more leaves a bar", u"Code128(A)", QStringLiteral("AB{"), 0, band + 1, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const bool horizontal = c.rotation == 0 || c.rotation == 180;
        const RECT frame = horizontal ? RECT{0, 0, 900, c.across} : RECT{0, 0, c.across, 900};
        BarcodeRequest request = requestFor(c.type, c.data, frame, 12);
        request.flags = BarcodeFlag::ShowText;
        request.rotation = c.rotation;
        const BarcodeDrawing drawing = BarcodeBuilder::build(request);
        EXPECT_EQ(drawing.hasSymbol, c.drawn);
        EXPECT_EQ(!drawing.bars.isEmpty(), c.drawn);
        EXPECT_EQ(!drawing.glyphs.isEmpty(), c.drawn && QString::fromUtf16(c.type) != u"Codabar");
        EXPECT_EQ(drawing.frame, frame);
        // Without the text the same frame has room for bars.
        request.flags = 0;
        EXPECT_TRUE(BarcodeBuilder::build(request).hasSymbol);
    }
}
