// The backstage's print page: where its four pictures go, how a picture fits its box,
// the pictures made at showing and dropped when the page is left, and screenshots of
// a portrait two-sided design and a wide-card design.

#include "shell/backstage/DesignSidePictures.h"
#include "shell/backstage/PrintPreviewLayout.h"
#include "shell/backstage/ui/CBackStagePrint.h"

#include "document/CWObj.h"
#include "document/CardObjectFactory.h"
#include "document/DesignState.h"
#include "document/designfile/DesignFile.h"

#include "FakeDesignFileHost.h"
#include "ProgramTexts.h"
#include "TempFolder.h"
#include "WidgetShot.h"
#include "TestPaths.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// A card picture: a coloured field with a darker band, so a shot shows its place.
QImage cardPicture(QSize size, QColor colour)
{
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.fillRect(QRect(QPoint(0, 0), size).adjusted(20, 20, -20, -20), colour.lighter(160));
    painter.fillRect(QRect(20, 20, size.width() - 40, size.height() / 5), colour);
    return picture;
}

// A landscape two-sided design saved as a design file: a red block on the front, a
// blue one on the back.
const RECT kFrontBlock{300, 200, 700, 450};
// The blocks overlap, but each centre lies outside the other block: (500, 325) is right of the
// back block's edge at 400, and (250, 200) is left of the front block's edge at 300. A centre can
// therefore be sampled on both sides, coloured on one and white on the other.
const RECT kBackBlock{100, 100, 400, 300};

QByteArray twoSidedDesignFile()
{
    DesignState state;
    DocDevMode &record = state.DocDevModeRecord;
    record.setDeviceName(QStringLiteral("Corvel VANTA-31 Card Printer"));
    record.setU16(DocDevMode::Orientation, 2);
    record.setI32(DocDevMode::PC1Use, 1);
    record.setI32(DocDevMode::PC1Side, 2); // both sides
    // COLORREF keeps red in its low byte, so 0x0000FF is red and 0xFF0000 is blue. The same side
    // number picks the object list and goes into the object itself.
    for (auto [side, frame, colour] : {std::tuple{0, kFrontBlock, COLORREF(0x0000FF)},
                                       std::tuple{1, kBackBlock, COLORREF(0xFF0000)}}) {
        state.LayerObjectLists[size_t(side)][CardLayer::ColourAndBlack].push_back(
            CreateCardObject(side, Panel::Colour, 0, ObjectType::Rectangle, frame, LineSettings{255, 0},
                             FillSettings{1, colour, 0}));
    }
    FakeDesignFileHost host;
    return DesignFile::write(state, host);
}

QPoint centreOf(const RECT &r)
{
    return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

bool isRed(QColor c)
{
    // The limits are loose because the same check is used on the full-size side and on the page's
    // shrunken copy, where scaling may shift a colour a little.
    return c.red() > 200 && c.green() < 60 && c.blue() < 60;
}

bool isBlue(QColor c)
{
    return c.blue() > 200 && c.red() < 60 && c.green() < 60;
}

bool isWhite(QColor c)
{
    return c.red() > 240 && c.green() > 240 && c.blue() > 240;
}

} // namespace

TEST(PrintPreviewLayout, TwoColumnsOfCardShapedBoxes)
{
    const PrintPreviewBoxes boxes = PrintPreviewLayout::layout(1032, 10, 20, 24);
    // (1032 - 10) / 2 - 10 = 501 wide, 501 * 636 / 1012 = 314 high.
    EXPECT_EQ(boxes.captions[0], QRect(10, 20, 501, 24));
    // A frame starts 5 below its caption, 20 + 24 + 5 = 49, the next caption 10 below that frame,
    // 49 + 314 + 10 = 373, and the right column at 10 + 501 + 10 = 521.
    EXPECT_EQ(boxes.frames[0], QRect(10, 49, 501, 314));
    EXPECT_EQ(boxes.captions[1], QRect(10, 373, 501, 24));
    EXPECT_EQ(boxes.frames[1], QRect(10, 402, 501, 314));
    EXPECT_EQ(boxes.frames[2], QRect(521, 49, 501, 314));
    EXPECT_EQ(boxes.frames[3], QRect(521, 402, 501, 314));
    // No room: empty boxes, never negative ones.
    EXPECT_EQ(PrintPreviewLayout::layout(10, 20, 0, 24).frames[0].width(), 0);
}

TEST(PrintPreviewLayout, PicturesFitTheirBoxes)
{
    struct Case
    {
        const char *name;
        QSize picture;
        bool wide;
        QRect source;
        QRect target;
        bool dotted;
    };
    // The box has the card's shape, 400 * 636 / 1012 = 251, so a landscape card fills it. A
    // portrait gets a height of 250, starting at 51: its width is 250 * 636 / 1012 = 157 and its
    // left edge 100 + (400 - 157) / 2 = 221.
    const QRect box(100, 50, 400, 251);
    // A wide card loses 14 pixels at each edge before it is fitted, 1040 - 28 = 1012. At 28 wide
    // nothing would be left, so the picture stays whole; at 29 a source of 1 by 12 remains, which
    // becomes 250 / 12 = 20 wide.
    const Case cases[] = {
        {"landscape fills the box", {1012, 636}, false, {0, 0, 1012, 636}, box, false},
        {"portrait narrowed, centred, framed", {636, 1012}, false, {0, 0, 636, 1012}, {221, 51, 157, 250}, true},
        {"wide card loses its border", {1040, 664}, true, {14, 14, 1012, 636}, box, false},
        {"wide card portrait", {664, 1040}, true, {14, 14, 636, 1012}, {221, 51, 157, 250}, true},
        {"no border below 29 pixels", {28, 40}, true, {0, 0, 28, 40}, {212, 51, 175, 250}, true},
        {"border from 29 pixels", {29, 40}, true, {14, 14, 1, 12}, {290, 51, 20, 250}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const PrintPreviewFit fit = PrintPreviewLayout::fit(c.picture, box, c.wide);
        EXPECT_EQ(fit.source, c.source);
        EXPECT_EQ(fit.target, c.target);
        EXPECT_EQ(fit.dotted, c.dotted);
    }
}

TEST(BackStagePrint, PicturesLiveWhileThePageShows)
{
    int made = 0;
    QStringList ran;
    CBackStagePrint page(CBackStagePrint::Hooks{
        [&made] {
            ++made;
            return std::array<QImage, 4>{cardPicture({1012, 636}, Qt::blue), QImage(), QImage(), QImage()};
        },
        [] { return false; }, [&ran] { ran.append(QStringLiteral("print")); },
        [&ran] { ran.append(QStringLiteral("save")); }});
    EXPECT_TRUE(page.activatePage());
    EXPECT_EQ(made, 1);
    EXPECT_FALSE(page.pictures()[0].isNull());
    page.deactivatePage();
    for (const QImage &picture : page.pictures())
        EXPECT_TRUE(picture.isNull());
    // The buttons are pressed after the page has dropped its pictures, so running the hooks can't
    // hinge on them. The exact list also proves that showing and leaving the page ran neither
    // hook.
    page.printButton()->click();
    page.savePreviewButton()->click();
    EXPECT_EQ(ran, (QStringList{QStringLiteral("print"), QStringLiteral("save")}));
}

// A design file read back and shown on the page: each side's objects in its own box,
// the unused second page white.
TEST(BackStagePrint, ShowsTheSidesOfADesignFile)
{
    DesignState state;
    FakeDesignFileHost host;
    ASSERT_TRUE(DesignFile::read(twoSidedDesignFile(), state, host, [](ArchiveVersion) { return true; }).ok());
    const std::array<QImage, 4> sides = DesignSidePictures(state);
    ASSERT_EQ(sides[0].size(), QSize(1012, 636));
    ASSERT_EQ(sides[1].size(), QSize(1012, 636));
    EXPECT_TRUE(sides[2].isNull());
    EXPECT_TRUE(sides[3].isNull());
    EXPECT_TRUE(isRed(sides[0].pixelColor(centreOf(kFrontBlock))));
    EXPECT_TRUE(isWhite(sides[0].pixelColor(centreOf(kBackBlock)))) << "the back's block is not on the front";
    EXPECT_TRUE(isBlue(sides[1].pixelColor(centreOf(kBackBlock))));
    // The point is (650, 325): inside the front block, which ends at 700, and 250 pixels right of
    // the back block's edge, so a front object drawn on the wrong side would colour it.
    EXPECT_TRUE(isWhite(sides[1].pixelColor(centreOf(kFrontBlock) + QPoint(150, 0))));

    // The hook reads state by reference, so state has to outlive the page; it is declared first
    // and destroyed last. The print and save hooks stay empty because no button is pressed here.
    CBackStagePrint page(CBackStagePrint::Hooks{[&state] { return DesignSidePictures(state); },
                                                [] { return false; }, {}, {}});
    page.resize(1000, 620);
    page.show();
    ASSERT_TRUE(page.activatePage());
    QCoreApplication::processEvents();
    QWidget *canvas = page.findChild<QWidget *>(QStringLiteral("preview"));
    ASSERT_NE(canvas, nullptr);
    const QImage shown = canvas->grab().toImage();
    // The boxes are worked out again from the canvas's own width and font. They match what was
    // painted only while the page calls the layout with the same arguments, so a change there has
    // to be repeated here.
    const PrintPreviewBoxes boxes =
        PrintPreviewLayout::layout(canvas->width(), 0, 0, canvas->fontMetrics().height() + 4);
    // A card point as it lands in a box that the landscape card fills.
    const auto shownAt = [&shown](const QRect &box, QPoint card) {
        // Multiplying before dividing keeps the integer arithmetic from falling to zero. In a box
        // 501 by 314 at the origin, the card point (500, 325) lands on 500 * 501 / 1012 = 247 and
        // 325 * 314 / 636 = 160.
        return shown.pixelColor(box.x() + card.x() * box.width() / 1012, box.y() + card.y() * box.height() / 636);
    };
    EXPECT_TRUE(isRed(shownAt(boxes.frames[0], centreOf(kFrontBlock))));
    EXPECT_TRUE(isWhite(shownAt(boxes.frames[0], centreOf(kBackBlock))));
    EXPECT_TRUE(isBlue(shownAt(boxes.frames[1], centreOf(kBackBlock))));
    for (size_t unused : {size_t(2), size_t(3)}) {
        EXPECT_TRUE(isWhite(shownAt(boxes.frames[unused], centreOf(kFrontBlock))));
        EXPECT_TRUE(isWhite(shownAt(boxes.frames[unused], centreOf(kBackBlock))));
    }
    EXPECT_FALSE(WidgetShot::save(&page, QStringLiteral("backstage_print_design_file")).isNull());
}

TEST(BackStagePrint, Screenshots)
{
    ForEachShotLanguage(TestPaths::japanesePack(), [&](const QString &suffix) {
        struct Design
        {
            const char *name;
            std::array<QImage, 4> sides;
            bool wide;
        };
        const Design designs[] = {
            {"portrait_two_sided",
             {cardPicture({636, 1012}, Qt::darkBlue), cardPicture({636, 1012}, Qt::darkRed), QImage(), QImage()},
             false},
            {"wide_card", {cardPicture({1040, 664}, Qt::darkGreen), QImage(), QImage(), QImage()}, true},
        };
        for (const Design &design : designs) {
            // Each design gets a page of its own in each language, so no picture or caption
            // carries over into the next shot.
            CBackStagePrint page(
                CBackStagePrint::Hooks{[&design] { return design.sides; }, [&design] { return design.wide; }, {}, {}});
            page.resize(1000, 620);
            page.show();
            page.activatePage();
            QCoreApplication::processEvents();
            EXPECT_FALSE(WidgetShot::save(&page, QStringLiteral("backstage_print_%1_").arg(QLatin1String(design.name))
                                                     + suffix)
                             .isNull());
        }
    });
}
