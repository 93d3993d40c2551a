// The rulers of the design workspace (ticks, labels, the selection band, the mouse
// marker) and the status bar's pane frames.

#include "foundation/controls/RulerScale.h"
#include "foundation/controls/ui/SRulerBar.h"
#include "foundation/controls/ui/SStatusBar.h"

#include "WidgetShot.h"

#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Counts pixels with a grey value below 100. QRect's bottom() and right() are the last row and
// column inside the rectangle, hence <= in both loops; QRect(110, 0, 17, 12) covers x 110 to 126
// and y 0 to 11. The area must lie within the image.
int darkPixels(const QImage &image, const QRect &area)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += qGray(image.pixel(x, y)) < 100 ? 1 : 0;
    return n;
}

// A top ruler 400 pixels long at zoom 100, the selection from dot 50 to dot 150.
struct MarkedTopRuler
{
    MarkedTopRuler()
    {
        host.resize(420, 60);
        top.setGeometry(0, 0, 400, SRulerBar::kThickness);
        top.zoom = 100;
        top.markedRange = {50, 0, 150, 0};
        host.show();
    }
    // Declared before the ruler because the ruler's constructor takes its address. Members are
    // destroyed in reverse order, so the ruler detaches from its parent before the host goes; the
    // other way round, the host would try to delete a member.
    QWidget host;
    SRulerBar top{true, &host, 1443};
};

} // namespace

TEST(RulerScale, LabelsStandEveryTenMillimetresAt300Dpi)
{
    const float d = RulerScale::dotsPerMillimetre(300);
    // Dividing 300 by 25.4 gives 11.811, which misses this tolerance; the expected value
    // corresponds to 25.39 millimetres per inch.
    EXPECT_NEAR(d, 11.8157f, 1e-3f);
    const auto ticks = RulerScale::ticks(d, 0, 300);
    std::vector<int> labels;
    for (const RulerTick &t : ticks) {
        if (t.kind == RulerTick::Labelled)
            labels.push_back(t.position);
    }
    // Each position is the index times the dots per millimetre plus 0.5, cut to an integer: 10
    // gives 118.66 and so 118, 20 gives 236.81 and so 236.
    EXPECT_EQ(labels, (std::vector<int>{0, 118, 236}));
    // The walk starts at tick 0 here, so the place in the vector equals the tick index.
    EXPECT_EQ(ticks.at(20).index, 20);
    EXPECT_EQ(ticks.at(20).position, 236);
    EXPECT_EQ(ticks.at(5).kind, RulerTick::Half);
    EXPECT_EQ(ticks.at(3).kind, RulerTick::Small);
    EXPECT_EQ(ticks.at(3).position, 35); // (int)(3 * 11.815 + 0.5)
}

TEST(RulerScale, TickLengthsAcrossTheRuler)
{
    // The extra parentheses keep the macro from splitting its arguments at the commas inside the
    // braces. On a ruler 21 thick, labelled and half ticks are 7 pixels long and small ones 3.
    EXPECT_EQ((RulerTick{10, 0, RulerTick::Labelled}.startAcross(21)), 14);
    EXPECT_EQ((RulerTick{5, 0, RulerTick::Half}.startAcross(21)), 14);
    EXPECT_EQ((RulerTick{1, 0, RulerTick::Small}.startAcross(21)), 18);
}

TEST(RulerScale, WalksDownwardsBelowZeroAndStopsAtTheEnds)
{
    const auto ticks = RulerScale::ticks(10.0f, -25, 12);
    std::vector<int> positions;
    for (const RulerTick &t : ticks)
        positions.push_back(t.position);
    // Upwards from 0 comes 10, and 20 would pass the end at 12. Downwards, -10 + 0.5 is cut
    // towards zero to -9 and -20 + 0.5 to -19; the next, -29, lies beyond -25. Positions below
    // zero are therefore one off the exact multiples.
    EXPECT_EQ(positions, (std::vector<int>{0, 10, -9, -19}));
    EXPECT_TRUE(RulerScale::ticks(0.0f, 0, 100).empty()) << "a zero resolution must not loop";
    EXPECT_TRUE(RulerScale::ticks(-3.0f, 0, 100).empty());
    // A range far from the origin returns only its own ticks, at 1000000, 1000010 and 1000020, not
    // those leading up to it.
    const auto far = RulerScale::ticks(10.0f, 1000000, 1000020);
    // ASSERT stops the test here on a wrong size, since front() on an empty vector is undefined.
    ASSERT_EQ(far.size(), 3u);
    EXPECT_EQ(far.front().index, 100000);
}

TEST(RulerBar, DrawsTicksLabelsAndTheSelectionBand)
{
    MarkedTopRuler ruler;
    SRulerBar &top = ruler.top;
    const QImage shot = WidgetShot::save(&top, QStringLiteral("ruler_horizontal"));
    EXPECT_EQ(shot.height(), 21);
    // Labelled tick at 118 runs from 14 to the bottom; a small tick at 35 only from 18.
    EXPECT_LT(qGray(shot.pixel(118, 15)), 100);
    // A small tick starts at row 18, so row 19 is dark while row 15 in the same column still shows
    // the light background.
    EXPECT_LT(qGray(shot.pixel(35, 19)), 100);
    EXPECT_GT(qGray(shot.pixel(35, 15)), 150);
    // The band is white between its frame lines.
    EXPECT_EQ(shot.pixel(100, 8), qRgb(255, 255, 255));
    // Position 200 lies outside the selection from 50 to 150, so the plain ruler background must
    // differ from the band's white.
    EXPECT_NE(shot.pixel(200, 8), qRgb(255, 255, 255));
    // Label "10" above the tick at 118.
    EXPECT_GT(darkPixels(shot, QRect(110, 0, 17, 12)), 3);
}

// Right to left the horizontal ruler runs from the right edge: ticks, band and labels
// stand where the left-to-right ruler has them, mirrored.
TEST(RulerBar, RightToLeftMirrorsTheHorizontalRuler)
{
    MarkedTopRuler ruler;
    SRulerBar &top = ruler.top;
    const QImage leftToRight = WidgetShot::grab(&top);
    top.setLayoutDirection(Qt::RightToLeft);
    const QImage rightToLeft = WidgetShot::save(&top, QStringLiteral("ruler_horizontal_rtl"));
    // Index of the last column, 399 here. Column x mirrors to last - x, so the tick at 118 is
    // expected at 281, and the label area from 110 to 126 becomes 273 to 289.
    const int last = top.width() - 1;
    const struct {
        const char *what;
        int x, y;
    } mirrored[] = {{"labelled tick", 118, 15}, {"small tick", 35, 19}, {"between ticks", 35, 15},
                    {"inside the band", 100, 8}, {"outside the band", 200, 8}};
    for (const auto &c : mirrored) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(rightToLeft.pixel(last - c.x, c.y), leftToRight.pixel(c.x, c.y));
    }
    // Without this check, a picture that happened to look the same in both directions could
    // satisfy the comparisons above.
    EXPECT_NE(rightToLeft.pixel(118, 15), leftToRight.pixel(118, 15)) << "the ruler is not drawn left to right";
    // The label "10" stands over its mirrored tick, reading left to right.
    EXPECT_GT(darkPixels(rightToLeft, QRect(last - 126, 0, 17, 12)), 3);
    top.SetMarkerPos(40, 0);
    const QImage withMarker = WidgetShot::grab(&top);
    EXPECT_NE(withMarker.pixel(last - 40, 3), rightToLeft.pixel(last - 40, 3)) << "the marker is mirrored too";
}

TEST(RulerBar, ZoomZeroDrawsNothingAndKeepsNoMarker)
{
    QWidget host;
    host.resize(420, 60);
    SRulerBar top(true, &host);
    top.setGeometry(0, 0, 400, SRulerBar::kThickness);
    host.show();
    const QImage shot = WidgetShot::grab(&top);
    EXPECT_EQ(darkPixels(shot, shot.rect()), 0);
    // With zoom left unset there is no scale to place a marker on, so the position is discarded
    // instead of being stored for later.
    top.SetMarkerPos(40, 40);
    EXPECT_EQ(top.markerX(), SRulerBar::kNoMarker);
}

TEST(RulerBar, MarkerFollowsTheMouse)
{
    QWidget host;
    host.resize(60, 420);
    SRulerBar left(false, &host, 1442);
    left.setGeometry(0, 0, SRulerBar::kThickness, 400);
    left.zoom = 100;
    host.show();
    const QImage before = WidgetShot::grab(&left);
    left.SetMarkerPos(5, 100);
    EXPECT_EQ(left.markerY(), 100);
    const QImage with = WidgetShot::save(&left, QStringLiteral("ruler_vertical_marker"));
    // On the vertical ruler the marker is drawn one ruler thickness below the stored position: 21
    // + 100 gives row 121.
    const int y = SRulerBar::kThickness + 100;
    // Runs at T/8+1 (two eighths), 4T/8 (one eighth), 6T/8 (two eighths) are inverted.
    EXPECT_EQ(with.pixel(4, y), qRgb(255 - qRed(before.pixel(4, y)), 255 - qGreen(before.pixel(4, y)), 255 - qBlue(before.pixel(4, y))));
    // With a thickness of 21 the first run starts at 21/8 + 1 = 3, so column 4 is inverted and
    // column 1 is untouched. The next check shows that the marker is a single row high.
    EXPECT_EQ(with.pixel(1, y), before.pixel(1, y));
    EXPECT_EQ(with.pixel(4, y + 1), before.pixel(4, y + 1));

    // Moving from 100 to 150 must restore row 121 and invert row 171 instead, so no trail of old
    // markers stays on the ruler.
    left.SetMarkerPos(5, 150);
    const QImage moved = WidgetShot::grab(&left);
    EXPECT_EQ(moved.pixel(4, y), before.pixel(4, y)) << "the old marker is gone";
    EXPECT_NE(moved.pixel(4, y + 50), before.pixel(4, y + 50));
}

TEST(StatusBar, FramesEachPane)
{
    SStatusBar bar;
    bar.resize(300, 24);
    bar.setSizeGripEnabled(false);
    auto *first = new QLabel(QStringLiteral("Ready"));
    auto *second = new QLabel(QStringLiteral("100%"));
    bar.addWidget(first, 1);
    bar.addPermanentWidget(second);
    bar.show();
    // Lets the pending layout and show events run, so that the panes have their final places
    // before the frames are read.
    QApplication::processEvents();
    const QImage shot = WidgetShot::save(&bar, QStringLiteral("status_bar"));
    const QList<QRect> frames = bar.paneFrames();
    // The size is asserted first, because with an empty list the loop below would check nothing
    // and still pass.
    ASSERT_EQ(frames.size(), 2);
    const QRgb shadow = bar.palette().color(QPalette::Dark).rgb();
    for (const QRect &f : frames) {
        SCOPED_TRACE(f.left());
        EXPECT_EQ(shot.pixel(f.left(), f.center().y()), shadow);
        EXPECT_EQ(shot.pixel(f.right(), f.center().y()), shadow);
        EXPECT_EQ(shot.pixel(f.center().x(), f.top()), shadow);
    }
}
