// The text progress bar: its messages (range, position, stepping, colours, marquee)
// and what it paints: a two-colour bar with the text coloured by the part under it.

#include "foundation/controls/ui/CTextProgressCtrl.h"

#include "WidgetShot.h"

#include <QTest>

#include <gtest/gtest.h>

#include <QThread>

using namespace ProgressMessages;

namespace {

// Drives a progress bar mostly through window messages and judges the painting by reading pixels
// from its picture. The bar, the text and the text over the bar each use a single channel (blue,
// red, green) and the background is grey, so the helpers can tell them apart even where text edges
// blend. Bar sends these colours to a fresh control; a test then sets range, position or style and
// checks the returned values or the pixels. The marquee direction is shared by all bars, so the
// marquee test resets it before and after.
constexpr COLORREF kBar = RGB(0, 0, 200);
constexpr COLORREF kBackground = RGB(220, 220, 220);
constexpr COLORREF kText = RGB(200, 0, 0);
constexpr COLORREF kBarText = RGB(0, 220, 0);

// An exact match, meant for flat areas; the alpha channel is not compared.
bool isColour(QRgb pixel, COLORREF c)
{
    return qRed(pixel) == GetRValue(c) && qGreen(pixel) == GetGValue(c) && qBlue(pixel) == GetBValue(c);
}

// Text is antialiased: a text pixel is one whose strongest channel is the colour's.
bool tinted(QRgb pixel, COLORREF c)
{
    const int channels[3] = {qRed(pixel), qGreen(pixel), qBlue(pixel)};
    const int wanted[3] = {GetRValue(c), GetGValue(c), GetBValue(c)};
    for (int i = 0; i < 3; ++i) {
        // A channel the colour uses must be above 100 and one it leaves at 0 must not be. For
        // kText (200, 0, 0) the pixel (150, 60, 60) counts and (210, 110, 110) does not. The grey
        // background is above 100 in all three channels, so it does not count as text.
        if ((wanted[i] > 0) != (channels[i] > 100))
            return false;
    }
    return true;
}

int countTinted(const QImage &image, const QRect &area, COLORREF c)
{
    int n = 0;
    // QRect's bottom() and right() are the last row and column inside the area, hence the <= in
    // both loops.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += tinted(image.pixel(x, y), c) ? 1 : 0;
    return n;
}

int countColour(const QImage &image, const QRect &area, COLORREF c)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += isColour(image.pixel(x, y), c) ? 1 : 0;
    return n;
}

struct Bar
{
    CTextProgressCtrl ctrl;
    // The default size leaves 200 by 20 pixels inside the 2-pixel edge, so one percent of the bar
    // is 2 pixels wide.
    Bar(int width = 204, int height = 24)
    {
        ctrl.resize(width, height);
        ctrl.message(PBM_SETBARCOLOR, 0, kBar);
        ctrl.message(PBM_SETBKCOLOR, 0, kBackground);
        ctrl.message(PBX_SETTEXTCOLOR, 0, kText);
        ctrl.message(PBX_SETTEXTBKCOLOR, 0, kBarText);
    }
};

} // namespace

TEST(TextProgress, PositionIsClampedToTheRangeOrTheMarqueeLimit)
{
    Bar b;
    EXPECT_EQ(b.ctrl.message(PBM_SETPOS, 150), 0);
    EXPECT_EQ(b.ctrl.pos(), 100);
    // WPARAM is unsigned, so -5 travels as a huge number. The control has to read it as signed
    // again, or the position would end at 100 instead of 0.
    b.ctrl.message(PBM_SETPOS, WPARAM(-5));
    EXPECT_EQ(b.ctrl.pos(), 0);
    b.ctrl.setBarStyle(PBS_MARQUEE);
    b.ctrl.message(PBM_SETPOS, 150);
    EXPECT_EQ(b.ctrl.pos(), 120) << "block size 20 lets the block run out of the bar";
    // The answer is the position before the move, 120; PBM_GETPOS then shows the new one, 100.
    EXPECT_EQ(b.ctrl.message(PBM_DELTAPOS, WPARAM(-20)), 120);
    EXPECT_EQ(b.ctrl.message(PBM_GETPOS), 100);
}

TEST(TextProgress, StepItWrapsAroundTheRange)
{
    struct Case
    {
        const char *name;
        int from, step, expected;
    };
    // The overshoot is carried over to the other end: 95 + 10 = 105 is 5 past 100 and gives 5, and
    // 3 - 10 = -7 gives 100 - 7 = 93.
    const std::vector<Case> cases = {
        {"past the top", 95, 10, 5},
        {"below the bottom", 3, -10, 93},
        {"inside", 40, 10, 50},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Bar b;
        b.ctrl.message(PBM_SETPOS, WPARAM(c.from));
        // Setting the step returns the former one, the default 10, since each case has a fresh
        // bar.
        EXPECT_EQ(b.ctrl.message(PBM_SETSTEP, WPARAM(c.step)), 10);
        EXPECT_EQ(b.ctrl.message(PBM_STEPIT), c.from);
        EXPECT_EQ(b.ctrl.pos(), c.expected);
    }
}

TEST(TextProgress, RangesAreUnsignedWordsOrFull32Bits)
{
    Bar b;
    // The low word is the lower limit and the high word the upper. 0xFFFF must be read as 65535;
    // as a signed word it would be -1. The answer packs the former range, 0 to 100, in the same
    // way.
    EXPECT_EQ(b.ctrl.message(PBM_SETRANGE, 0, LPARAM(0xFFFF0000u)), LRESULT(100 << 16));
    EXPECT_EQ(b.ctrl.lower(), 0);
    EXPECT_EQ(b.ctrl.upper(), 65535);
    EXPECT_EQ(b.ctrl.message(PBM_SETRANGE32, WPARAM(-70000), 70000), LRESULT(0xFFFF0000u));
    int pair[2] = {0, 0};
    // The first parameter picks the limit to return, 1 for the lower and 0 for the upper. The pair
    // gets both if a pointer is given; the next call passes none and uses just the answer.
    EXPECT_EQ(b.ctrl.message(PBM_GETRANGE, 1, reinterpret_cast<LPARAM>(pair)), -70000);
    EXPECT_EQ(b.ctrl.message(PBM_GETRANGE, 0, 0), 70000);
    EXPECT_EQ(pair[0], -70000);
    EXPECT_EQ(pair[1], 70000);
}

TEST(TextProgress, DefaultColoursAreReportedAsTheSystemColours)
{
    // A plain control and not a Bar, whose constructor would replace the default colours.
    CTextProgressCtrl ctrl;
    const QPalette &pal = ctrl.palette();
    auto ref = [](const QColor &c) { return LRESULT(RGB(BYTE(c.red()), BYTE(c.green()), BYTE(c.blue()))); };
    EXPECT_EQ(ctrl.message(PBX_GETBARCOLOR), ref(pal.color(QPalette::Highlight)));
    EXPECT_EQ(ctrl.message(PBX_GETBKCOLOR), ref(pal.color(QPalette::Button)));
    EXPECT_EQ(ctrl.message(PBX_GETTEXTCOLOR), ref(pal.color(QPalette::WindowText)));
    EXPECT_EQ(ctrl.message(PBX_GETTEXTBKCOLOR), ref(pal.color(QPalette::Base)));
    // The getter reported the palette's colour for this same state, while the setter hands back
    // the stored marker, so the two answers differ on purpose.
    EXPECT_EQ(ctrl.message(PBM_SETBARCOLOR, 0, kBar), LRESULT(kDefaultColour)) << "the setter returns the stored value";
    EXPECT_EQ(ctrl.message(PBX_GETBARCOLOR), LRESULT(kBar));
}

TEST(TextProgress, PaintsBarAndRestWithTheTextInTwoColours)
{
    Bar b;
    b.ctrl.setFont(QFont(QStringLiteral("DejaVu Sans"), 12, QFont::Bold));
    // The percentage is put behind this text, hence the blank at its end.
    b.ctrl.setText(QStringLiteral("Loading "));
    b.ctrl.message(PBM_SETPOS, 37);
    const QImage shot = WidgetShot::save(&b.ctrl, QStringLiteral("text_progress_37"));
    // Inside the 2-pixel edge: bar to 2 + int(200 * 0.37) = 76, rest after.
    const int split = 2 + int(200 * 0.37);
    EXPECT_TRUE(isColour(shot.pixel(4, 3), kBar));
    EXPECT_TRUE(isColour(shot.pixel(split - 1, 3), kBar));
    EXPECT_TRUE(isColour(shot.pixel(split, 3), kBackground));
    EXPECT_TRUE(isColour(shot.pixel(200, 3), kBackground));
    // The centred text "Loading 37%" crosses the split: bar-text left of it, text colour right.
    const QRect left(2, 2, split - 2, 20), right(split, 2, 200 - split, 20);
    EXPECT_GT(countTinted(shot, left, kBarText), 5);
    // The zero counts prove the clipping: text drawn in one colour across the split would leave
    // pixels on the wrong side.
    EXPECT_EQ(countTinted(shot, left, kText), 0);
    EXPECT_GT(countTinted(shot, right, kText), 5);
    EXPECT_EQ(countTinted(shot, right, kBarText), 0);
}

TEST(TextProgress, AlignmentPlacesTheText)
{
    // Returns the first and last column holding a pixel of the text colour, or -1 and -1 if there
    // is none. At position 0 no bar lies under the text, so all of it is in kText.
    auto textSpan = [](int alignment) {
        Bar b;
        b.ctrl.message(PBM_SETPOS, 0);
        b.ctrl.message(PBX_ALIGNTEXT, WPARAM(alignment));
        const QImage shot = WidgetShot::save(&b.ctrl, QStringLiteral("text_progress_align_%1").arg(alignment));
        int first = -1, last = -1;
        for (int x = 0; x < shot.width(); ++x) {
            if (countTinted(shot, QRect(x, 0, 1, shot.height()), kText) > 0) {
                if (first < 0)
                    first = x;
                last = x;
            }
        }
        return std::pair{first, last};
    };
    const auto left = textSpan(0), centre = textSpan(1), right = textSpan(2), seven = textSpan(7);
    EXPECT_GE(left.first, 4);
    EXPECT_LT(left.first, 8);
    EXPECT_LT(left.first, centre.first);
    EXPECT_LT(centre.first, right.first);
    EXPECT_GT(right.second, 190);
    EXPECT_EQ(seven, centre) << "any alignment but 0 and 2 centres";
}

TEST(TextProgress, EmptyRangePaintsNothing)
{
    Bar b;
    // Lower and upper limit are equal, so the range has length 0 and no share of it can be worked
    // out.
    b.ctrl.message(PBM_SETRANGE32, 50, 50);
    QImage image(b.ctrl.size(), QImage::Format_RGB32);
    image.fill(Qt::magenta);
    // Without the DrawWindowBackground flag Qt does not fill the background first, so magenta left
    // everywhere means that the control itself painted nothing.
    b.ctrl.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    EXPECT_EQ(countColour(image, image.rect(), RGB(255, 0, 255)), image.width() * image.height());
}

TEST(TextProgress, VerticalBarFillsFromTheBottom)
{
    // 104 pixels less the edges leave 100, one for each percent. At 25 the bar fills rows 77 to
    // 101, so row 77 is its top row and row 76 is background.
    Bar b(24, 104);
    b.ctrl.setBarStyle(PBS_VERTICAL);
    // Without the percentage no text can cover the middle column, where the pixels are read.
    b.ctrl.message(PBX_SHOWPERCENT, 0);
    b.ctrl.message(PBM_SETPOS, 25);
    const QImage shot = WidgetShot::save(&b.ctrl, QStringLiteral("text_progress_vertical"));
    EXPECT_TRUE(isColour(shot.pixel(12, 100), kBar));
    EXPECT_TRUE(isColour(shot.pixel(12, 102 - 25), kBar));
    EXPECT_TRUE(isColour(shot.pixel(12, 102 - 26), kBackground));
}

TEST(TextProgress, MarqueeMovesABlockAndTurnsAtTheEnds)
{
    CTextProgressCtrl::resetMarqueeDirectionForTests();
    Bar b;
    EXPECT_EQ(b.ctrl.message(PBM_SETMARQUEE, 1, 5), 1);
    EXPECT_FALSE(b.ctrl.showPercent()) << "marquee switches the percentage off";
    EXPECT_TRUE(b.ctrl.barStyle() & PBS_MARQUEE);
    b.ctrl.message(PBM_SETPOS, 50);
    const QImage shot = WidgetShot::save(&b.ctrl, QStringLiteral("text_progress_marquee"));
    // Block of 40 pixels ending at 2 + 100.
    EXPECT_TRUE(isColour(shot.pixel(50, 3), kBackground));
    // The block is 20 percent of 200 pixels and covers columns 62 to 101; the three probes lie
    // before, inside and after it.
    EXPECT_TRUE(isColour(shot.pixel(70, 3), kBar));
    EXPECT_TRUE(isColour(shot.pixel(110, 3), kBackground));

    // One short of the limit of 120, so the block has to turn very soon.
    b.ctrl.message(PBM_SETPOS, 119);
    // The QTRY macros keep the event loop running while they wait, which the marquee's timer needs
    // in order to fire.
    QTRY_COMPARE_WITH_TIMEOUT(CTextProgressCtrl::marqueeDirection(), -1, 2000);
    QTRY_VERIFY_WITH_TIMEOUT(b.ctrl.pos() < 119, 2000);
    b.ctrl.message(PBM_SETMARQUEE, 0);
    EXPECT_FALSE(b.ctrl.barStyle() & PBS_MARQUEE);
    EXPECT_FALSE(b.ctrl.showPercent()) << "leaving marquee does not switch the percentage on";
    const int stopped = b.ctrl.pos();
    // 30 ms is several times the interval of 5 set above, so a timer still running would move the
    // position.
    QTest::qWait(30);
    EXPECT_EQ(b.ctrl.pos(), stopped);
    CTextProgressCtrl::resetMarqueeDirectionForTests();
}

// Import and formatting workers set the position from their own threads.
TEST(TextProgress, AnswersWindowMessagesFromAnotherThread)
{
    Bar b;
    LRESULT old = -1;
    QThread *worker = QThread::create([&] { old = WindowMessage::send(&b.ctrl, PBM_SETPOS, 42); });
    worker->start();
    // This wait keeps events flowing in the thread the control lives in, so a message handed over
    // by the worker can be answered. Blocking in QThread::wait could leave both threads waiting
    // for each other. The worker's answer is read only after it has finished.
    QTRY_VERIFY_WITH_TIMEOUT(worker->isFinished(), 5000);
    delete worker;
    EXPECT_EQ(old, 0);
    EXPECT_EQ(b.ctrl.pos(), 42);
}
