// The design view window offscreen: mouse and keys reach the current tool at the right
// design point, Ctrl+wheel and the keypad zoom, the card is painted with its border,
// shadow, tints, band and grid, and the program opens a design file given on its
// command line. Screenshots go to the test binaries' shots folder.

#include "ViewFakes.h"
#include "WidgetShot.h"

#include "view/CToolBase.h"
#include "view/DesignViewModel.h"
#include "view/ZoomRules.h"
#include "view/ui/CDView.h"
#include "view/ui/DesignOnlyLifeCycle.h"
#include "view/ui/DesignWorkspace.h"

#include "shell/ui/ProgramDesignFileHost.h"

#include "document/CGBar.h"
#include "document/CGImg.h"
#include "document/CGTxt.h"
#include "document/CWObj.h"
#include "document/CardObjectFactory.h"
#include "document/barcode/BarcodeTypeTable.h"
#include "document/designfile/CDDoc.h"
#include "document/designfile/DesignSelection.h"

#include "foundation/Places.h"
#include "foundation/texts/LanguageTable.h"
#include "foundation/texts/TextLookup.h"
#include "foundation/texts/TextDatabase.h"
#include "platform/ui/RibbonBar.h"
#include "platform/ui/RibbonControl.h"
#include "foundation/settings/RegistryOptions.h"
#include "shell/ui/CDApp.h"
#include "shell/ui/CMainFrame.h"
#include "shell/ui/FrameLanguage.h"

#include "TempFolder.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QScreen>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cmath>

using namespace ViewCommandIds;

namespace {

// A point doubles as the payload for every kind of event: mouse calls store the design point here,
// while key calls store the key code in x and 0 in y.
struct Call {
    std::string what;
    POINT at;
};

// A select tool that writes down what reaches it.
class RecordingTool : public CToolSelect
{
public:
    // The call is noted first and then handed to CToolBase by name, passing over CToolSelect, so
    // base button tracking works (buttonDown() is checked after a release) without select-tool
    // handling of the click.
    void OnLButtonDown(unsigned flags, POINT p) override
    {
        calls.push_back({"down", p});
        CToolBase::OnLButtonDown(flags, p);
    }
    void OnLButtonUp(unsigned flags, POINT p) override
    {
        calls.push_back({"up", p});
        CToolBase::OnLButtonUp(flags, p);
    }
    // Double clicks and the wheel end here: they are noted and nothing is passed to a base class.
    void OnLButtonDblClk(unsigned, POINT p) override { calls.push_back({"double", p}); }
    void OnRButtonDown(unsigned flags, POINT p) override
    {
        calls.push_back({"right down", p});
        // Unlike the left button, this goes on to the select tool's own handling. The context menu
        // test presses the right button and expects a menu to open.
        CToolSelect::OnRButtonDown(flags, p);
    }
    void OnMouseWheel(unsigned, int, POINT p) override { calls.push_back({"wheel", p}); }
    void OnKeyDown(int key, int repeat, unsigned flags) override
    {
        calls.push_back({"key", POINT{key, 0}});
        CToolBase::OnKeyDown(key, repeat, flags);
    }
    std::vector<Call> calls;
};

// The first value packs two 16-bit halves, 0 in the low one and 10 in the high one; the second is
// black.
const LineSettings Outline{0 | (10u << 16), RGB(0, 0, 0)};

// Puts a new object straight into the state's list for the side and for the layer its panel maps
// to. No command is run, so nothing here goes through undo. The list owns the object, and the
// returned pointer is good as long as the list keeps it.
CWObj *add(DesignState &state, int side, int type, int panel, const RECT &r, COLORREF fill)
{
    OwnedPtr<CWObj> obj = CreateCardObject(side, panel, 0, type, r, Outline, FillSettings{1, fill, 0});
    // Taken before the move below, because the moved-from owner can no longer supply it.
    CWObj *raw = obj.get();
    state.LayerObjectLists[std::size_t(side)][std::size_t(CardLayer::forPanel(panel))].push_back(std::move(obj));
    return raw;
}

QString writePicture(const TempFolder &folder, const QString &name, QColor a, QColor b)
{
    QImage picture(240, 160, QImage::Format_RGB32);
    picture.fill(a);
    // The painter is a temporary, so it has finished with the picture by the end of this statement
    // and the save below sees the result. The inner block leaves a frame of colour a, 40 pixels
    // wide at the sides and 30 at top and bottom.
    QPainter(&picture).fillRect(QRect(40, 30, 160, 100), b);
    const QString path = folder.file(name);
    picture.save(path);
    return path;
}

// Every element kind on each of the four sides, with overlay and fluorescent objects,
// a background colour on side 1 and a background picture on side 0.
void buildShowcase(DesignState &state, const TempFolder &folder)
{
    // All four sides and their four panels are switched on, because objects on panels a side lacks
    // are not drawn and would be absent from the screenshots.
    state.SideInUse = {1, 1, 1, 1};
    for (auto &panels : state.PanelAllowed)
        panels = {1, 1, 1, 1};
    const QString photo = writePicture(folder, QStringLiteral("photo.png"), QColor(30, 120, 200), QColor(240, 200, 60));
    const QString scenery = writePicture(folder, QStringLiteral("scenery.png"), QColor(200, 230, 200), QColor(160, 200, 250));
    state.BackgroundObjectLists[1].color = RGB(255, 240, 220);
    for (int side = 0; side < 4; ++side) {
        // Moves one edge of the simple shapes per side so the screenshots can be told apart. On
        // side 3 the shift is 30: the rectangle starts at x 70, the rounded one at y 70, the oval
        // ends at y 190 and the line at y 290.
        const int shift = side * 10;
        add(state, side, ObjectType::Rectangle, Panel::Colour, RECT{40 + shift, 40, 240, 160}, RGB(220, 40, 40));
        add(state, side, ObjectType::RoundRect, Panel::Colour, RECT{270, 40 + shift, 470, 160}, RGB(40, 160, 60));
        add(state, side, ObjectType::Oval, Panel::Black, RECT{500, 40, 640, 160 + shift}, RGB(90, 90, 90));
        add(state, side, ObjectType::Line, Panel::Black, RECT{40, 200, 460, 260 + shift}, 0);
        CWObj *image = add(state, side, ObjectType::Image, Panel::Colour, RECT{680, 40, 960, 240}, 0xFFFFFF);
        // The cast relies on the type passed to add: an Image object carries a CGImg element. The
        // text and barcode casts below rest on the same pairing.
        auto *img = static_cast<CGImg *>(image->element());
        img->LoadFile(photo);
        img->ProcessImage(state);
        CWObj *text = add(state, side, ObjectType::Text, Panel::Colour, RECT{40, 300, 560, 380}, 0xFFFFFF);
        // Accented Latin and Japanese characters share one string so the screenshot shows both.
        // The number is one higher than the side index, so side 0 reads SIDE 1.
        static_cast<CGTxt *>(text->element())->text = QStringLiteral("SIDE %1  Åke Ödman 山田").arg(side + 1);
        CWObj *code = add(state, side, ObjectType::Barcode, Panel::Black, RECT{40, 420, 460, 540}, 0xFFFFFF);
        static_cast<CGBar *>(code->element())->data = QStringLiteral("CARD%1").arg(side);
        CWObj *qr = add(state, side, ObjectType::Barcode, Panel::Black, RECT{500, 400, 640, 540}, 0xFFFFFF);
        // The barcode above keeps the type the factory gave it; this one is switched to QR before
        // its data is set.
        static_cast<CGBar *>(qr->element())->typeTag = BarcodeTypeTable::tagOf(BarcodeType::QrCode);
        static_cast<CGBar *>(qr->element())->data = QStringLiteral("https://example.org/card");
        // This overlay object and the fluorescent text below stay right of x 680, clear of the
        // point (150, 100) where the tint test reads its colour.
        add(state, side, ObjectType::Rectangle, Panel::Overlay, RECT{700, 300, 960, 600}, 0);
        CWObj *glow = add(state, side, ObjectType::Text, Panel::Fluorescent, RECT{680, 260, 980, 300}, 0xFFFFFF);
        static_cast<CGTxt *>(glow->element())->text = QStringLiteral("UV");
    }
    // 1012 by 636 is the full card, so the picture covers it from edge to edge.
    OwnedPtr<CWObj> background =
        CreateCardObject(0, Panel::Colour, 0, ObjectType::Image, RECT{0, 0, 1012, 636}, LineSettings{255, 0},
                         FillSettings{0, 0xFFFFFF, 0});
    auto *scene = static_cast<CGImg *>(background->element());
    scene->LoadFile(scenery);
    scene->zoomMethod = 2;
    scene->ProcessImage(state);
    // A plain pointer to the object, which must be read before the move below empties the owner.
    // The objects list then holds the object that current points to.
    state.BackgroundObjectLists[0].current = background.get();
    // Shown as a stored design with its background visible would be.
    state.BackgroundObjectLists[0].objects.push_back(std::move(background));
}

class DesignViewTest : public ViewTestBase
{
protected:
    DesignViewTest()
    {
        view().setFrameServices(&frame);
        view().setRouter(&router);
        // The recorder goes first: it sees the commands keys route, which the view handles too.
        router.setChain([this] { return QList<const CommandMap *>{&routed, view().commands()}; });
        // The chain holds the address of the routed map, so entries added after setChain are still
        // found. Each handler captures its id by value, because the loop variable is gone by the
        // time a key runs it.
        for (int id : {Delete, 1417, Bold, 57643})
            routed.add(id, [this, id] { commands.push_back(id); });
        view().resize(800, 600);
    }
    CDView &view() { return m_workspace.view(); }
    DesignViewModel &model() { return m_workspace.model(); }
    // Shared opening of the tests. Anything that must be in place for the first paint or the
    // initial update, such as the view size or media masks, is set before this call. It returns
    // void because a failing ASSERT leaves by a plain return.
    void start()
    {
        m_workspace.document().NewDesignFlag = 0;
        model().BackgroundShown[0] = 1;
        view().show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view()));
        view().OnInitialUpdate();
        // Set last, so nothing done while showing and initialising the view can replace the
        // recorder as the current tool.
        ViewGlobals::instance().CurrentTool = &tool;
    }
    // Turns a design point into a viewport pixel from the view's present zoom and scroll position,
    // so it must be called after those are set and again when they change.
    QPoint clientOf(POINT design) const
    {
        // The casts are needed because the fixture's accessors are not const; nothing is changed
        // through them.
        const CDView &v = const_cast<DesignViewTest *>(this)->view();
        const POINT origin = v.scrollOrigin();
        const int zoom = const_cast<DesignViewTest *>(this)->model().zoomPercent();
        // Floor rather than truncation keeps points left of or above the card outside it. At 75 %
        // a design x of -1 becomes -0.75 and floors to -1, a border pixel; truncation would give
        // 0, the card's first column.
        const auto device = [zoom](int units) { return int(std::floor(units * zoom / 100.0)); };
        return QPoint(origin.x + device(design.x), origin.y + device(design.y));
    }
    // Grabs the viewport, not the whole view with its frame and scroll bars, so points from
    // clientOf can index the image directly.
    QImage shot(const QString &name) { return WidgetShot::save(view().viewport(), name); }

    FakeFrameServices frame;
    FakeDesignPrinters printers;
    FakeDeviceEnvironment environment;
    CommandRouter router;
    CommandMap routed;
    std::vector<int> commands;
    RecordingTool tool;
    TempFolder folder;

private:
    ProgramDesignFileHost m_fileHost{nullptr, nullptr};
    // Declared last so that the host, printers and environment it is built from exist first, and
    // so that it is destroyed before them and before the frame, router and tool its view uses.
    DesignWorkspace m_workspace{m_fileHost, printers, printers, environment};
};

} // namespace

TEST_F(DesignViewTest, PressesReachTheToolAtTheDesignPoint)
{
    start();
    struct Case {
        const char *name;
        int zoom;
        QPoint scroll;
        POINT design;
    };
    // The points scale to whole pixels, so the trip to the screen and back is exact: 100 at 75 %
    // is pixel 75. A value like 101 would give 75.75, be floored, and might not come back the
    // same. The last case expects a negative x to arrive unclamped.
    const Case cases[] = {
        {"75 %, card centred", 75, {0, 0}, {100, 200}},
        {"75 %, card corner", 75, {0, 0}, {0, 0}},
        {"200 %", 200, {0, 0}, {150, 90}},
        {"200 %, scrolled", 200, {400, 300}, {400, 300}},
        {"left of the card", 100, {0, 0}, {-40, 20}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        model().setZoom(c.zoom);
        view().horizontalScrollBar()->setValue(c.scroll.x());
        view().verticalScrollBar()->setValue(c.scroll.y());
        // A scroll bar silently clamps a value outside its range, so this stops a case that would
        // otherwise test a different scroll position than it names.
        ASSERT_EQ(view().horizontalScrollBar()->value(), c.scroll.x());
        tool.calls.clear();
        // QTest takes a null point to mean the widget's centre, so a case must not map to client
        // (0, 0).
        const QPoint at = clientOf(c.design);
        QTest::mousePress(view().viewport(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(view().viewport(), Qt::LeftButton, {}, at);
        ASSERT_EQ(tool.calls.size(), 2u);
        EXPECT_EQ(tool.calls[0].what, "down");
        EXPECT_EQ(tool.calls[0].at.x, c.design.x);
        EXPECT_EQ(tool.calls[0].at.y, c.design.y);
        EXPECT_EQ(tool.calls[1].what, "up");
        // Holds because the recorder passes the release on to CToolBase after noting it.
        EXPECT_FALSE(tool.buttonDown());
    }
}

TEST_F(DesignViewTest, MouseMoveMovesRulerMarkersAndTheCursorPane)
{
    start();
    model().setZoom(100);
    const QPoint at = clientOf(POINT{300, 100});
    // The real pointer and the event are both placed at the same point, so it does not matter
    // which one the code reads. Extra moves this may cause are harmless, since the checks look at
    // the last entry.
    QCursor::setPos(view().viewport()->mapToGlobal(at));
    QTest::mouseMove(view().viewport(), at);
    ASSERT_FALSE(frame.markers.empty());
    const POINT marker = frame.markers.back();
    EXPECT_EQ(marker.x, 300) << "device pixels from the card's corner";
    EXPECT_EQ(marker.y, 100);
    ASSERT_FALSE(frame.cursorPane.empty());
    // The pane is given logical coordinates through toLogical before the check. At 100 % one
    // design unit is one pixel, which is why markers and pane both read 300 and 100.
    const POINT design = view().toLogical(frame.cursorPane.back());
    EXPECT_EQ(design.x, 300) << "the pane reads the card's units, like the rulers";
    EXPECT_EQ(design.y, 100);
}

TEST_F(DesignViewTest, CtrlWheelAndKeypadZoomDeleteNeedsASelection)
{
    start();
    // Starts 5 below the value expected after one notch; the wheel down case starts at 25 and
    // expects 20. The keypad steps from 200 further down move by 10.
    model().setZoom(495);
    const QPoint at = clientOf(POINT{50, 50});
    // An angle delta of 120 is one notch of an ordinary wheel. The pixel delta is left empty.
    QWheelEvent up(at, view().viewport()->mapToGlobal(at), {}, {0, 120}, Qt::NoButton, Qt::ControlModifier,
                   Qt::NoScrollPhase, false);
    QApplication::sendEvent(view().viewport(), &up);
    EXPECT_EQ(model().zoomPercent(), 500);
    EXPECT_EQ(frame.zoomBox, QStringLiteral("500 %"));
    // Zooming does not swallow the event: the current tool is told about the wheel as well.
    ASSERT_FALSE(tool.calls.empty());
    EXPECT_EQ(tool.calls.back().what, "wheel");
    model().setZoom(25);
    QWheelEvent down(at, view().viewport()->mapToGlobal(at), {}, {0, -120}, Qt::NoButton, Qt::ControlModifier,
                     Qt::NoScrollPhase, false);
    QApplication::sendEvent(view().viewport(), &down);
    EXPECT_EQ(model().zoomPercent(), 20);

    // A plain wheel scrolls and leaves the zoom.
    model().setZoom(200);
    QWheelEvent plain(at, view().viewport()->mapToGlobal(at), {}, {0, -120}, Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(view().viewport(), &plain);
    EXPECT_EQ(model().zoomPercent(), 200);
    // At 200 % the card is 1272 pixels high in a view of 600, so there is room to scroll down.
    EXPECT_GT(view().verticalScrollBar()->value(), 0);

    // Keys are sent to the view itself, whereas mouse and wheel events go to its viewport.
    QTest::keyClick(&view(), Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_EQ(model().zoomPercent(), 210);
    QTest::keyClick(&view(), Qt::Key_Minus, Qt::KeypadModifier);
    QTest::keyClick(&view(), Qt::Key_Minus, Qt::KeypadModifier);
    EXPECT_EQ(model().zoomPercent(), 190);

    QTest::keyClick(&view(), Qt::Key_Delete);
    EXPECT_TRUE(commands.empty()) << "nothing selected: Delete does nothing";
    // The same key is pressed again with one object selected. The list then holds exactly one
    // Delete, which also shows that the first press added nothing.
    DesignSelection::AddToSelection(model().state(), add(model().state(), 0, ObjectType::Oval, Panel::Colour,
                                                         RECT{10, 10, 50, 50}, 0), true);
    QTest::keyClick(&view(), Qt::Key_Delete);
    EXPECT_EQ(commands, std::vector<int>{Delete});
}

TEST_F(DesignViewTest, AcceleratorsRunThroughTheRouter)
{
    start();
    view().activateWindow();
    view().setFocus();
    // Qt matches window shortcuts only in an active window, so the test stops here if activation
    // fails.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view()));
    QTest::keyClick(&view(), Qt::Key_B, Qt::ControlModifier);
    QTest::keyClick(&view(), Qt::Key_Z, Qt::ControlModifier);
    // The comparison also fixes the order: Ctrl+B gives 1417 and then Bold, and Ctrl+Z gives
    // 57643.
    EXPECT_EQ(commands, (std::vector<int>{1417, Bold, 57643})) << "Ctrl+B also runs bold";
}

TEST_F(DesignViewTest, TheCardIsPaintedWithBorderShadowTintsAndGrid)
{
    buildShowcase(model().state(), folder);
    // Large enough for the whole card at 100 % with room around it, so border and shadow are in
    // the picture without scrolling.
    view().resize(1100, 760);
    start();
    model().setZoom(100);
    // Both panels start hidden; toggling them here shows them, and the second pair of toggles
    // below hides them again.
    model().TogglePanelShown(Panel::Overlay);
    model().TogglePanelShown(Panel::Fluorescent);
    const QImage image = shot(QStringLiteral("view_side0_100"));
    const auto pixel = [&](int x, int y) { return image.pixel(clientOf(POINT{x, y})); };
    EXPECT_EQ(pixel(-1, -1), qRgb(0, 0, 0)) << "border";
    // The card's columns run from 0 to 1011 and its rows from 0 to 635, so 1014 and 638 are the
    // third pixel past its edge.
    EXPECT_EQ(pixel(1014, 100), qRgb(0, 0, 0)) << "shadow on the right";
    EXPECT_EQ(pixel(100, 638), qRgb(0, 0, 0)) << "shadow below";
    EXPECT_EQ(pixel(1014, 2), view().palette().color(QPalette::Disabled, QPalette::WindowText).rgb())
        << "the shadow starts 5 units down";
    // Both coordinates, 960 and 16, are multiples of 16, and y 16 lies above the showcase objects,
    // whose tops start at 40, so no object covers the dot.
    EXPECT_EQ(pixel(16 * 60, 16), CardRenderer::GridColour) << "grid dot";
    // Overlay flag 0 without masks darkens the card outside overlay objects; the
    // fluorescent surface (flag 1) lightens it again.
    const auto tinted = [](int card, int tint) { return (card * (255 - 63) + tint * 63 + 127) / 255; };
    const QRgb underTints = pixel(150, 100);
    // The red rectangle's green is 40. The dark tint gives (40 * 192 + 127) / 255 = 30, and the
    // light one then gives (30 * 192 + 255 * 63 + 127) / 255 = 86. The 127 rounds to the nearest
    // value.
    const int expectedGreen = tinted(tinted(40, 0), 255);
    EXPECT_NEAR(qGreen(underTints), expectedGreen, 3) << "red rectangle under both tints";

    model().TogglePanelShown(Panel::Overlay);
    model().TogglePanelShown(Panel::Fluorescent);
    const QImage plain = shot(QStringLiteral("view_side0_100_colour_black"));
    EXPECT_EQ(plain.pixel(clientOf(POINT{150, 100})), qRgb(220, 40, 40)) << "no tint without the panels";
    model().ToggleGrid();
    EXPECT_NE(shot(QStringLiteral("view_no_grid")).pixel(clientOf(POINT{16 * 60, 16})), CardRenderer::GridColour);
}

TEST_F(DesignViewTest, ScreenshotsOfEverySideZoomAndCard)
{
    buildShowcase(model().state(), folder);
    start();
    for (int side = 0; side < 4; ++side) {
        // 0xF asks for all four panels at once; the later calls pass a narrower mask to limit what
        // is drawn.
        model().SetCurrentSide(side, 0xF, 1, true);
        model().setZoom(ZoomRules::Fit);
        const QImage image = shot(QStringLiteral("view_side%1_fit").arg(side));
        // After choosing Fit, zoomPercent() reports the percentage worked out for this viewport,
        // not the Fit marker. clientOf depends on that to find the border below.
        EXPECT_EQ(model().zoomPercent(), ZoomRules::fit(view().viewport()->size(), {1012, 636}));
        EXPECT_EQ(image.pixel(clientOf(POINT{-1, 300})), qRgb(0, 0, 0)) << "border of side " << side;
    }
    model().SetCurrentSide(0, 0xF, 1, true);
    model().setZoom(200);
    shot(QStringLiteral("view_side0_200"));
    model().SetCurrentSide(0, Panel::Black | Panel::Overlay, 2, true);
    model().setZoom(100);
    shot(QStringLiteral("view_side0_black_overlay"));

    // The larger card with its darkened band, then portrait.
    view().resize(1100, 760);
    // The printer name in the document's device record decides the card size: with this name the
    // view reports 1040 by 664 instead of 1012 by 636.
    model().state().DocDevModeRecord.setDeviceName(QStringLiteral("Corvel VANTA-71 Card Printer"));
    model().SetCurrentSide(0, 3, 1, true);
    model().setZoom(100);
    QImage wide = shot(QStringLiteral("view_larger_card"));
    EXPECT_EQ(view().cardSize(), QSize(1040, 664));
    EXPECT_EQ(wide.pixel(clientOf(POINT{1041, 300})), qRgb(0, 0, 0)) << "border after 1040 units";
    // The band on the right begins at 1040 - 14 = 1026, so x 1030 is within it, while (1000, 590)
    // is clear of it on both axes.
    const int band = qRed(wide.pixel(clientOf(POINT{1030, 620})));
    const int inside = qRed(wide.pixel(clientOf(POINT{1000, 590})));
    EXPECT_LT(band, inside) << "the 14-unit band is darker";
    // 1 is the Windows value for portrait, which swaps the card's width and height to 664 by 1040.
    model().state().DocDevModeRecord.setU16(DocDevMode::Orientation, 1);
    model().setZoom(ZoomRules::Fit);
    shot(QStringLiteral("view_portrait_fit"));
    EXPECT_EQ(view().cardSize(), QSize(664, 1040));
}

TEST_F(DesignViewTest, MediaMasksShowOnTheView)
{
    CardRenderer::MediaMasks masks;
    masks.card = QImage(1012, 636, QImage::Format_RGB32);
    masks.card.fill(Qt::white);
    QPainter(&masks.card).fillRect(QRect(100, 200, 150, 120), Qt::black);
    // Stored before start() so the first paint already has the mask. White lets the print through,
    // and the black block from (100, 200) to (250, 320) holds it back, leaving white card at (150,
    // 250) where the rectangle would be red.
    environment.masks[0] = masks;
    add(model().state(), 0, ObjectType::Rectangle, Panel::Colour, RECT{0, 0, 1012, 636}, RGB(200, 0, 0));
    start();
    model().setZoom(100);
    const QImage image = shot(QStringLiteral("view_card_mask"));
    EXPECT_EQ(image.pixel(clientOf(POINT{150, 250})), qRgb(255, 255, 255)) << "masked out";
    EXPECT_EQ(image.pixel(clientOf(POINT{50, 50})), qRgb(200, 0, 0));
}

TEST_F(DesignViewTest, CursorsShowTheProgramsPictures)
{
    start();
    for (int id = 1713; id <= 1716; ++id) {
        const QPixmap picture(QStringLiteral(":/view/cursors/%1.png").arg(id));
        // A picture missing from the resources loads as a null pixmap of size 0 by 0, so the size
        // check also proves it is there.
        EXPECT_EQ(picture.size(), QSize(32, 32)) << id;
    }
    view().SetToolCursor(0, 2, 10);
    EXPECT_EQ(view().toolCursorShape(), ToolCursor::Rotate);
    // Qt reports this shape for a cursor made from a picture, so it tells the program's own rotate
    // cursor from a built-in one such as the horizontal arrows below.
    EXPECT_EQ(view().viewport()->cursor().shape(), Qt::BitmapCursor);
    view().SetToolCursor(0, 0, 1);
    EXPECT_EQ(view().viewport()->cursor().shape(), Qt::SizeHorCursor);
}

TEST_F(DesignViewTest, ContextMenuOfTheViewCarriesTheModelsStates)
{
    start();
    CWObj *text = add(model().state(), 0, ObjectType::Text, Panel::Colour, RECT{10, 10, 200, 60}, 0xFFFFFF);
    DesignSelection::AddToSelection(model().state(), text, true);
    model().setZoom(100);
    std::vector<int> shownIds;
    // The runner takes the place of showing the menu, so the test does not wait for a user to
    // close it. It writes to locals by reference, which works because the press below triggers it
    // within this test.
    view().setMenuRunner([&](QMenu &menu, const ContextMenuModel &built) {
        for (QAction *action : menu.actions())
            if (action->data().isValid())
                shownIds.push_back(action->data().toInt());
        EXPECT_NE(built.find(ContextMenuIds::Cut), nullptr);
        EXPECT_EQ(built.find(ContextMenuIds::Group), nullptr) << "one object: no group items";
    });
    QTest::mousePress(view().viewport(), Qt::RightButton, {}, clientOf(POINT{50, 30}));
    // Also proves that the runner was called; without that, the checks inside it would be skipped
    // unnoticed.
    ASSERT_FALSE(shownIds.empty()) << "right button down opens the menu";
    EXPECT_EQ(std::count(shownIds.begin(), shownIds.end(), ContextMenuIds::Group), 0);
    // The paste point is kept in design units, so it equals the point pressed and not its viewport
    // pixel.
    EXPECT_EQ(ViewGlobals::instance().PastePoint.x, 50);
    EXPECT_EQ(ViewGlobals::instance().PastePoint.y, 30);
}

TEST_F(DesignViewTest, TheCardIsCentredWhenItFitsAndReachableWhenItDoesNot)
{
    start();
    model().setZoom(100);
    struct Case {
        QSize viewport;
        POINT origin;
    };
    // A viewport exactly the card's size puts the card at (0, 0); a smaller one keeps a
    // 10-pixel margin and scrolls over the card plus 20 pixels, so no part is cut off.
    const Case cases[] = {{{1012, 636}, {0, 0}}, {{1112, 736}, {50, 50}}, {{1113, 737}, {50, 50}},
                          {{600, 400}, {10, 10}}, {{1100, 500}, {44, 10}}};
    // Spare room is halved and rounded down: 1112 - 1012 = 100 gives 50, and 1113 gives 101 / 2 =
    // 50 too. The axes are independent: 1100 by 500 centres across with 88 / 2 = 44 but falls back
    // to the margin of 10 down.
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.viewport.width()) + "x" + std::to_string(c.viewport.height()));
        // With the bars hidden the viewport takes the full size asked for. The hidden bars still
        // keep their ranges and values, which the checks below use.
        view().setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view().setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view().resize(c.viewport);
        ASSERT_EQ(view().viewport()->size(), c.viewport);
        const POINT origin = view().cardOriginClient();
        EXPECT_EQ(origin.x, c.origin.x);
        EXPECT_EQ(origin.y, c.origin.y);
        if (c.viewport.width() < 1012) {
            EXPECT_EQ(view().horizontalScrollBar()->maximum(), 1012 + 20 - c.viewport.width());
            // Scrolled only after the origin was checked, as that expects the unscrolled position.
            // For a width of 600 the maximum is 432, so the card starts at 10 - 432 = -422 and
            // client x 589 is design x 1011.
            view().horizontalScrollBar()->setValue(view().horizontalScrollBar()->maximum());
            const QPoint last = QPoint(c.viewport.width() - 11, 0);
            EXPECT_EQ(view().clientToDesign(last).x, 1011) << "the card's last column is on screen";
        }
    }
}

TEST_F(DesignViewTest, ObjectsOnPanelsTheSideLacksAreNotDrawn)
{
    DesignState &state = model().state();
    state.SideInUse = {1, 1, 0, 0};
    // Side 1 is left with its second panel slot alone, which is the black one, as the mask check
    // below confirms.
    state.PanelAllowed[1] = {0, 1, 0, 0};
    // Read from a file made for another printer: colour and fluorescent objects on a
    // side that prints black only.
    add(state, 1, ObjectType::Rectangle, Panel::Colour, RECT{100, 100, 300, 300}, RGB(255, 0, 0));
    add(state, 1, ObjectType::Rectangle, Panel::Fluorescent, RECT{400, 100, 600, 300}, 0);
    add(state, 1, ObjectType::Rectangle, Panel::Black, RECT{700, 100, 900, 300}, 0);
    view().resize(1100, 760);
    start();
    model().setZoom(100);
    model().SetCurrentSide(1, 0xF, 1, true);
    // All four panels were asked for, but the model cuts the request down to what the side allows.
    EXPECT_EQ(model().SidePanelMask[1], Panel::Black);
    const QImage image = shot(QStringLiteral("view_side1_black_only"));
    EXPECT_EQ(image.pixel(clientOf(POINT{200, 200})), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(clientOf(POINT{500, 200})), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(clientOf(POINT{800, 200})), qRgb(0, 0, 0));
}

TEST_F(DesignViewTest, CommandsWithNothingSelectedChangeNothing)
{
    start();
    // A reference to the live lists, so the object added next and any change a command makes show
    // up in the size checks.
    const auto &layers = model().state().LayerObjectLists[0];
    add(model().state(), 0, ObjectType::Rectangle, Panel::Colour, RECT{10, 10, 50, 50}, 0);
    for (int id : {PanelBlack, PanelOverlay, BarcodeFitWidth, TextDrawAll, TextWrap}) {
        // The handler is run directly, not through the router, so it must itself cope with an
        // empty selection. The lookup result is dereferenced unchecked, so an id listed here must
        // be in the view's command map.
        SCOPED_TRACE(id);
        (*view().commands()->runOf(id))();
        // The undo list is global, so it has to be empty when this test begins. Adding the object
        // above bypasses it.
        EXPECT_TRUE(CUndo::global().undoList().empty());
        EXPECT_FALSE(model().isModified());
        EXPECT_EQ(layers[0].size(), 1u);
    }
}

TEST_F(DesignViewTest, InitialUpdatePlacesTheFrameUnlessToldToSkip)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    struct Case {
        const char *name;
        QRect saved;
        bool savedMaximised;
        bool skip;
        bool placed;
        bool maximised;
    };
    const QSize big = area.size() - QSize(20, 20);
    // The expected result depends on the screen the test runs on, since windows under 1000 by 800
    // open maximised. A free area of 1920 by 1040 gives 1900 by 1020, which stays normal; 1366 by
    // 728 gives 1346 by 708, which is too low and is maximised.
    const bool bigIsSmall = big.width() < 1000 || big.height() < 800;
    const Case cases[] = {
        {"a saved window fitting the screen", QRect(QPoint(5, 5), big), false, false, true, bigIsSmall},
        {"closed maximised", QRect(QPoint(5, 5), big), true, false, true, true},
        {"too small a window", QRect(0, 0, 900, 700), false, false, true, true},
        {"larger than the screen is cut to it", QRect(0, 0, 5000, 4000), false, false, true,
         area.width() < 1000 || area.height() < 800},
        {"a project open asked to skip", QRect(0, 0, 900, 700), false, true, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        frame.placed.clear();
        frame.saved = c.saved;
        frame.savedMaximised = c.savedMaximised;
        frame.skipPlacement = c.skip;
        // The counter is never reset between cases, so the check compares with its value just
        // before start(). One activation is expected even when placement is skipped.
        const int activations = frame.activations;
        start();
        ASSERT_EQ(frame.placed.size(), c.placed ? 1u : 0u);
        EXPECT_EQ(frame.activations, activations + 1);
        EXPECT_FALSE(frame.skipPlacement) << "the skip flag is used once";
        if (!c.placed)
            continue;
        const QRect placed = frame.placed[0].first;
        // The saved size is limited to the screen in each direction, so 5000 by 4000 becomes the
        // free area. The saved position is not kept: the window is centred.
        EXPECT_EQ(placed.size(), c.saved.size().boundedTo(area.size()));
        EXPECT_EQ(placed.center(), area.center());
        EXPECT_EQ(frame.placed[0].second, c.maximised);
    }
}

// A clipboard that another program took forgets where our last copy came from.
TEST_F(DesignViewTest, ClipboardOwnerChangeResetsThePastePlacement)
{
    start();
    QClipboard *clipboard = QGuiApplication::clipboard();
    // Done before the placement is set, so a change notice caused by this copy cannot clear the
    // value under test.
    clipboard->setText(QStringLiteral("ours"));
    ViewGlobals::instance().PastePlacement = RECT{10, 20, 30, 40};
    // Called directly instead of waiting for the clipboard's signal, which makes the outcome
    // immediate.
    view().clipboardChanged();
    const bool kept = ViewGlobals::instance().PastePlacement.right == 30;
    // Whether the program counts as owner after setText can differ by platform, so the test ties
    // the two together: the placement survives exactly when the clipboard is still ours.
    EXPECT_EQ(kept, clipboard->ownsClipboard());
}
