/*
 * Draws text objects onto a white canvas and judges the result by where ink appears, not by exact
 * pixels, since glyph shapes depend on the fonts in use. Each test sets up a text object, draws it
 * through a QPainter, ends the painter and then examines the image, mostly with countInk. Drawing
 * also leaves its mark on the object: textRect, which hit testing relies on, is looked at after
 * Draw. The last test compares two drawings of the same line with each other instead of with fixed
 * numbers.
 */
#include "document/CGFld.h"
#include "document/CGTxt.h"
#include "document/CWObj.h"
#include "document/CardObjectFactory.h"
#include "document/DesignState.h"
#include "document/FieldList.h"
#include "document/TextMeasurer.h"

#include "FakeModelEnvironment.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

const QRgb Paper = qRgb(255, 255, 255);

// The format has no alpha of its own and its pixels read back as opaque, so they can be compared
// with qRgb values directly.
QImage canvas()
{
    QImage image(1012, 636, QImage::Format_RGB32);
    image.fill(Paper);
    return image;
}

struct Ink {
    int inside = 0;
    int outside = 0;
    QPoint firstOutside{-1, -1};
};

// Counts pixels that are not paper, inside and outside a rectangle (right and
// bottom exclusive).
Ink countInk(const QImage &image, const RECT &r, std::function<bool(QRgb)> isInk = {})
{
    Ink ink;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            // An empty function counts as false, so without a test of its own anything that is not
            // exactly white is ink, including the pale edge pixels of smoothed glyphs.
            if (isInk ? !isInk(c) : c == Paper)
                continue;
            if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) {
                ++ink.inside;
            } else {
                // The old count is tested before it goes up, so just the first stray pixel is
                // remembered. The scan goes row by row, which makes it the topmost one and the
                // leftmost in its row.
                if (ink.outside++ == 0)
                    ink.firstOutside = QPoint(x, y);
            }
        }
    }
    return ink;
}

} // namespace

TEST(TextRender, InkStaysInsideTheFrame)
{
    FakeModelEnvironment env;
    struct Case {
        const char *name;
        int rotation;
        std::uint8_t alignment;
        std::uint32_t options;
        bool flipX, flipY;
        QString text;
        int panel;
        int yResolution;
    };
    // The break in this text is a typed backslash and n, two characters, whereas the "Centre" row
    // has a real line feed. Both forms of break go through drawing this way.
    const QString longText = QStringLiteral("A rather long line of text that runs far beyond its frame\\nand a second");
    const std::vector<Case> cases = {
        {"plain, top left, colour panel", 0, 0x00, 0, false, false, QStringLiteral("Hello KALVIO"), 1, 300},
        {"centred, black panel", 0, 0x11, 0, false, false, QStringLiteral("Centre\nTwo"), 2, 300},
        {"overflowing text is clipped", 0, 0x00, 0, false, false, longText, 1, 300},
        {"right, mirrored both ways", 0, 0x22, 0, true, true, longText, 1, 300},
        {"quarter turn", 90, 0x11, 0, false, false, longText, 1, 300},
        {"half turn", 180, 0x00, 0, true, false, QStringLiteral("Upside"), 1, 300},
        {"three quarters", 270, 0x02, 0, false, true, longText, 1, 300},
        {"word wrap, justified", 0, 0x03, 5, false, false, longText, 1, 300},
        {"fit to frame", 0, 0x11, 4, false, false, QStringLiteral("Fit me"), 1, 300},
        {"second pass for 300 x 600 printers", 0, 0x22, 0, false, false, longText, 2, 600},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the text is drawn, so that the row with 600 is drawn for a printer with
        // unequal resolutions.
        env.yResolution = c.yResolution;
        DesignState state;
        state.FontSizeUnit = 72;
        CGTxt text;
        text.SetBounds(200, 150, 700, 400, true);
        // Without outline and fill, whatever ink is found must come from the text. An outline
        // centred on the bounds would also put ink outside the frame.
        text.lineStyle = 255;
        text.fill = 0;
        text.panel = std::uint8_t(c.panel);
        text.fontSize = 24;
        text.rotation = c.rotation;
        text.alignment = c.alignment;
        text.textOptions = c.options;
        text.flipX = c.flipX;
        text.flipY = c.flipY;
        text.text = c.text;

        QImage image = canvas();
        QPainter painter(&image);
        text.Draw(painter, state);
        painter.end();

        const Ink ink = countInk(image, text.rect());
        // A low limit that proves that something was drawn without depending on the exact glyphs.
        EXPECT_GT(ink.inside, 50) << "the text is drawn";
        EXPECT_EQ(ink.outside, 0) << "first at " << ink.firstOutside.x() << "," << ink.firstOutside.y();
        // At 300 the text must also keep within the inner rectangle, which leaves out the margins.
        // The row with 600 is held to the frame alone.
        if (c.yResolution == 300) {
            const Ink inner = countInk(image, text.innerRect());
            EXPECT_EQ(inner.outside, 0) << "clipped to the margins; first at " << inner.firstOutside.x() << ","
                                        << inner.firstOutside.y();
        }
        EXPECT_FALSE(text.textRect.isEmpty());
    }
}

TEST(TextRender, DrawnTextAnswersContentHits)
{
    DesignState state;
    CGTxt text;
    text.SetBounds(100, 100, 500, 300, true);
    text.fill = 0;
    text.alignment = 0x11;
    text.text = QStringLiteral("Hit me");
    QImage image = canvas();
    QPainter painter(&image);
    // The drawing has to come first, because the hit tests below use the text rectangle it leaves
    // behind.
    text.Draw(painter, state);
    painter.end();
    const RECT r = text.textRect;
    // The middle of the text rectangle counts as content. The point 100,110 lies on the frame's
    // left edge, above the vertically centred line, and hits just the element; 20,20 lies outside
    // the frame.
    EXPECT_EQ(text.HitTest((r.left + r.right) / 2, (r.top + r.bottom) / 2), HitResult::Content);
    EXPECT_EQ(text.HitTest(100, 110), HitResult::Element);
    EXPECT_EQ(text.HitTest(20, 20), HitResult::None);
}

TEST(TextRender, PlaceholderAndFieldNameShowOnScreenOnly)
{
    DesignState state;
    // The field gets number 3, the same number the text object refers to below; that is how its
    // name reaches the screen drawing.
    FieldList::add(state, createOwned<CGFld>(3, QStringLiteral("Name")));
    auto obj = CreateCardObject(0, 1, 0, ObjectType::Text, RECT{100, 100, 500, 300}, LineSettings{255, 0},
                                FillSettings{0, 0xFFFFFF, 0});
    // The cast is unchecked and relies on the factory creating a CGTxt for ObjectType::Text.
    static_cast<CGTxt &>(*obj->element()).fieldId = 3;
    // The two tests cannot both accept a pixel, as one wants blue above 200 and the other below
    // 100. Pixels at smoothed edges that blend towards white have too much green and are not
    // counted.
    const auto magenta = [](QRgb c) { return qRed(c) > 200 && qBlue(c) > 200 && qGreen(c) < 100; };
    const auto red = [](QRgb c) { return qRed(c) > 200 && qBlue(c) < 100 && qGreen(c) < 100; };

    QImage screen = canvas();
    {
        QPainter painter(&screen);
        obj->Draw(painter, state);
    }
    EXPECT_GT(countInk(screen, obj->element()->rect(), magenta).inside, 10) << "TEXT caption";
    EXPECT_GT(countInk(screen, obj->element()->rect(), red).inside, 10) << "~Name";

    // The same object with its caption and field name still in place, so an empty image shows that
    // neither of them is drawn off screen.
    obj->setScreenDrawing(false);
    QImage printed = canvas();
    {
        QPainter painter(&printed);
        obj->Draw(painter, state);
    }
    EXPECT_EQ(countInk(printed, RECT{0, 0, 1012, 636}).inside, 0) << "nothing to print";

    obj->setDeleted(true);
    // Screen drawing is on again, the mode in which this object left ink before, so the empty
    // image is due to the deletion.
    obj->setScreenDrawing(true);
    QImage deleted = canvas();
    {
        QPainter painter(&deleted);
        obj->Draw(painter, state);
    }
    EXPECT_EQ(countInk(deleted, RECT{0, 0, 1012, 636}).inside, 0) << "a deleted object draws nothing";
}

// A frame exactly one line high, with no inner space, still shows the whole line:
// descenders below and accents above are not cut by the frame's clip.
TEST(TextRender, OneLineFrameKeepsDescendersAndAccents)
{
    struct Case {
        const char *face;
        std::uint8_t alignment;
        double zoom;
    };
    // The alignments are top, bottom and centre, so the line meets the frame's edges from
    // different sides. Zooms below 1 add the rounding of scaled coordinates.
    const Case cases[] = {
        {"Arial", 0x00, 1.0},  {"Arial", 0x20, 1.0},  {"Arial", 0x10, 0.33},
        {"Times New Roman", 0x20, 0.5}, {"MS Gothic", 0x00, 1.0}, {"MS Gothic", 0x20, 0.33},
    };
    for (const Case &c : cases) {
        for (int size : {8, 12, 30}) {
            SCOPED_TRACE(testing::Message() << c.face << ' ' << size << "pt align " << int(c.alignment) << " zoom "
                                            << c.zoom);
            DesignState state;
            state.FontSizeUnit = 72;
            CGTxt text;
            text.lineStyle = 255;
            text.fill = 0;
            text.faceName = QString::fromLatin1(c.face);
            text.fontSize = size;
            text.alignment = c.alignment;
            // Without margins the height inside equals the height of the frame, so a frame of one
            // line height has nothing to spare.
            text.marginLeft = text.marginTop = text.marginRight = text.marginBottom = 0;
            // The ring on the first letter reaches up and g, j, p, q and y reach down. The last
            // character is a Japanese kana, so glyphs beyond the Latin ones are drawn as well.
            text.text = QStringLiteral("\u00c5gjpqy Q\u3050");
            const int lineHeight = TextMeasurer::standard().lineHeight(text.GetLogFont(state, false));

            // The rows with ink, drawn in a frame of the given height.
            const auto inkRows = [&](int height) {
                text.SetBounds(100, 100, 900, 100 + height, true);
                QImage image = canvas();
                QPainter painter(&image);
                painter.scale(c.zoom, c.zoom);
                text.Draw(painter, state);
                painter.end();
                // The lambda returns the distance between the first and the last row with ink,
                // which does not depend on where the line sits in the frame. If nothing was drawn
                // both stay -1 and the result is 0.
                int first = -1, last = -1;
                for (int y = 0; y < image.height(); ++y) {
                    for (int x = 0; x < image.width(); ++x) {
                        if (image.pixel(x, y) != Paper) {
                            if (first < 0)
                                first = y;
                            last = y;
                            // One inked pixel settles a row, so the rest of it is skipped.
                            break;
                        }
                    }
                }
                return last - first;
            };
            // Top alignment in a taller frame draws the same line with room to spare.
            const std::uint8_t alignment = text.alignment;
            // The lambda refers to the text object itself, so the alignment of the case is put
            // aside for the reference drawing and restored before the tight one.
            text.alignment = 0x00;
            const int free = inkRows(lineHeight * 3);
            text.alignment = alignment;
            // Rules out two empty drawings, which would otherwise agree with each other below.
            EXPECT_GT(free, 0);
            // Both heights are in device pixels at the same zoom, so they can be compared
            // directly. If the tight frame cut off a row at the top or bottom, its distance would
            // be smaller.
            EXPECT_EQ(inkRows(lineHeight), free);
        }
    }
}
