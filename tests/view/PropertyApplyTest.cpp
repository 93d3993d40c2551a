// The object property dialog's effect on the design: the values a dialog would have
// gathered are prepared in the state and applied as Preview and OK apply them, then
// the dialog is closed with OK or Cancel; the design's fingerprint shows what stayed.

#include "EditFixture.h"
#include "PictureBytes.h"

#include "view/ObjPropApply.h"
#include "view/ui/ObjectPropertiesCommand.h"

#include "document/CGFld.h"
#include "document/FieldList.h"
#include "properties/ObjPropBits.h"
#include "properties/ObjPropState.h"
#include "properties/ui/CObjPropDlg.h"

#include <QCheckBox>
#include <QPushButton>

namespace {

// Plays the object property dialog without showing it; only the last test runs the real command. A
// test selects objects, open() records a step and reads them, the test writes edited values into
// the shared ObjPropState, and apply() sends them with a mask whose bits say which values count.
// close() then settles the step that open() began: OK keeps it, Cancel takes it back. The three
// calls are needed in that order.
constexpr int Dpi = ObjectPropertiesCommand::DotsPerInch;

// Dots to the hundredths of a millimetre the dialog holds (exact for multiples of 300).
int mm100(int dots)
{
    return dots * 2540 / Dpi;
}

class PropertyApplyTest : public EditFixture
{
protected:
    // The state comes from current() and outlives a test, so it is emptied before and after each
    // one.
    PropertyApplyTest() { state.reset(); }
    ~PropertyApplyTest() override { state.reset(); }

    void open() { ObjPropApply::begin(model(), state, Dpi); }
    // What a Preview or OK sends: the dialog's values in hundredths of a millimetre.
    void apply(const ObjPropMask &mask) { ObjPropApply::apply(model(), mask, state.Values, Dpi); }
    void close(bool ok) { ObjPropApply::finish(model(), ok); }

    // A reference into the shared state: what a test writes here is what the next apply() sends,
    // as far as the mask carries its bit.
    ObjPropValues &values() { return state.Values; }
    CWObj *image(RECT r)
    {
        CWObj *obj = add(ObjectType::Image, r);
        img(obj).raw = pngBytes(40, 20);
        // Has to come after raw is set, because the picture is made from those bytes.
        img(obj).Reprocess();
        return obj;
    }

    ObjPropState &state = ObjPropState::current();
};

TEST_F(PropertyApplyTest, PreviewsThenCancelLeaveTheDesignAsItWasWithoutAStep)
{
    CWObj *rect = add(ObjectType::Rectangle, RECT{300, 300, 600, 450});
    CWObj *pic = image(RECT{0, 0, 300, 150});
    CWObj *txt = add(ObjectType::Text, RECT{0, 300, 300, 400});
    text(txt).text = QString(1500, QChar(u'字')); // longer than the dialog's copy
    select({rect, txt, pic});
    const QByteArray before = fingerprint();
    const std::size_t stepsBefore = steps();
    const QImage pixelsBefore = img(pic).picture().toImage();

    open();
    EXPECT_EQ(steps(), stepsBefore + 1) << "the dialog's step is open";
    values().size.edited = values().size.read;
    values().size.edited.width = mm100(900);
    values().size.edited.rotation = 90;
    values().fillLine.edited.fillColor = 0x00FF00;
    // One Rotation bit covers shapes and pictures, but a picture takes its angle from the image
    // values, so both angles are set.
    values().image.edited.rotation = 90;
    values().data.editedText = QStringLiteral("new");
    apply({PropW1::Width | PropW1::FillColor | PropW1::Rotation, ObjPropBits::TextContent, 0, 0});
    apply({PropW1::Width | PropW1::FillColor | PropW1::Rotation, ObjPropBits::TextContent, 0, 0});
    // 300 x 150 is first widened to 900 x 150 and then turned to 150 x 900, so the typed width
    // ends up as the height.
    EXPECT_EQ(el(rect).height, 900) << "the new width, turned a quarter";
    EXPECT_EQ(text(txt).text, QStringLiteral("new"));
    close(false);

    EXPECT_EQ(fingerprint(), before);
    EXPECT_EQ(steps(), stepsBefore);
    EXPECT_EQ(img(pic).picture().toImage(), pixelsBefore) << "the picture is processed again as it was";
    EXPECT_EQ(text(txt).text.size(), 1500) << "the whole text comes back";
    EXPECT_FALSE(rect->isTracking());
}

TEST_F(PropertyApplyTest, EveryApplyStartsFromTheObjectAsTheDialogFoundIt)
{
    CWObj *rect = add(ObjectType::Rectangle, RECT{300, 300, 600, 450});
    select({rect});
    open();
    values().size.edited = values().size.read;
    values().size.edited.width = mm100(900);
    values().fillLine.edited.fillColor = 0x0000FF;
    apply({PropW1::Width | PropW1::FillColor, 0, 0, 0});
    EXPECT_EQ(el(rect).width, 900);
    // The width typed back to its old value: no bit reports it any more.
    values().size.edited.width = mm100(300);
    // Without the Width bit this call writes no width. The 300 can only come back if apply() first
    // restores the object as open() found it; building on the previous call would leave 900.
    apply({PropW1::FillColor, 0, 0, 0});
    close(true);
    EXPECT_EQ(el(rect).width, 300);
    EXPECT_EQ(el(rect).fillColor, COLORREF(0x0000FF));
    EXPECT_EQ(undo().undoList().back()->code(), UndoTypeCode::PropertyDialog);
    EXPECT_TRUE(model().isModified());
}

TEST_F(PropertyApplyTest, QuarterTurnsSwapTheFrameAboutItsCentreAndTurnTheMargins)
{
    struct Case {
        int from, to;
        RECT expected; // x, y, width, height
    };
    // The frame is 100 x 40 at (300, 300), so its centre is (350, 320). A change by 90 or 270
    // degrees gives 40 x 100 about it: x = 350 - 20 = 330, y = 320 - 50 = 270. A change by 180,
    // such as 270 to 90, leaves the frame alone.
    const Case cases[] = {
        {0, 90, {330, 270, 40, 100}},
        {0, 180, {300, 300, 100, 40}},
        {90, 0, {330, 270, 40, 100}},
        {270, 90, {300, 300, 100, 40}},
        {0, 270, {330, 270, 40, 100}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to));
        CWObj *rect = add(ObjectType::Rectangle, RECT{300, 300, 400, 340});
        el(rect).rotation = c.from;
        select({rect});
        open();
        values().size.edited = values().size.read;
        values().size.edited.rotation = c.to;
        apply({PropW1::Rotation, 0, 0, 0});
        close(true);
        const CGBase &e = el(rect);
        EXPECT_EQ((RECT{e.x, e.y, e.width, e.height}), c.expected);
        EXPECT_EQ(e.rotation, c.to);
        rect->setDeleted(true);
    }

    CWObj *txt = add(ObjectType::Text, RECT{0, 0, 300, 100});
    CGTxt &t = text(txt);
    t.marginLeft = 1, t.marginTop = 2, t.marginRight = 3, t.marginBottom = 4;
    select({txt});
    open();
    values().size.edited = values().size.read;
    values().size.edited.rotation = 90;
    apply({PropW1::Rotation, 0, 0, 0});
    close(true);
    // Each margin moves on to the next side clockwise: left 1 to top, top 2 to right, right 3 to
    // bottom, bottom 4 to left. The reference t was taken before open(), so the element has to
    // survive the dialog.
    EXPECT_EQ((std::array<int, 4>{t.marginLeft, t.marginTop, t.marginRight, t.marginBottom}),
              (std::array<int, 4>{4, 1, 2, 3}));
}

TEST_F(PropertyApplyTest, AnImageTurnedAQuarterFitsItsOtherSideAndTurnsItsAlignment)
{
    CWObj *pic = image(RECT{0, 0, 300, 150});
    CGImg &i = img(pic);
    i.alignment = 0x00; // left, top
    // Starts from zoom method 0, fit width. After the quarter turn the picture's old width runs
    // along the frame's height, hence fit height.
    i.SetZoom(0, 0, 0, true);
    select({pic});
    open();
    values().image.edited.rotation = 90;
    apply({PropW1::Rotation, 0, 0, 0});
    close(true);
    EXPECT_EQ(i.zoomMethod, 1) << "fit width became fit height";
    EXPECT_EQ(i.alignment, 0x02) << "left/top became top/right";
    EXPECT_EQ(i.rotation, 90);
    EXPECT_EQ((std::array<int, 2>{i.width, i.height}), (std::array<int, 2>{150, 300}));
}

TEST_F(PropertyApplyTest, TheBackgroundImageKeepsItsFrameAndTheObjectsAfterItTakeTheSize)
{
    CWObj *rect = add(ObjectType::Rectangle, RECT{300, 300, 600, 450});
    CWObj *bg = image(RECT{0, 0, 1012, 636});
    img(bg).background = 1;
    // The background is the primary selection, so it is applied first.
    select({rect, bg});
    open();
    values().size.edited = values().size.read;
    values().size.edited.width = mm100(600);
    values().size.edited.left = mm100(30);
    values().fillLine.edited.lineStyle = 255;
    // The background ignores these bits but must not use them up for the rest: the rectangle after
    // it still goes from x 300 and width 300 to 30 and 600.
    apply({PropW1::Width | PropW1::X | PropW1::LineStyle, 0, 0, 0});
    close(true);
    EXPECT_EQ((std::array<int, 3>{el(bg).x, el(bg).width, el(bg).lineStyle}), (std::array<int, 3>{0, 1012, 0}));
    EXPECT_EQ((std::array<int, 3>{el(rect).x, el(rect).width, el(rect).lineStyle}),
              (std::array<int, 3>{30, 600, 255}));
}

TEST_F(PropertyApplyTest, ABoundTextSharesItsNewContentWithTheField)
{
    FieldList::add(design(), createOwned<CGFld>(3, QStringLiteral("NAME"), QStringLiteral("sample")));
    CWObj *edited = add(ObjectType::Text, RECT{0, 0, 300, 100});
    CWObj *other = add(ObjectType::Text, RECT{0, 200, 300, 300});
    CWObj *orphan = add(ObjectType::Text, RECT{0, 400, 300, 500});
    text(edited).fieldId = 3;
    text(other).fieldId = 3;
    text(orphan).fieldId = 9; // no such field

    // The first text is bound to field 3, so its content also reaches the field and, through it,
    // the text that is not selected. The second names a field that does not exist and must still
    // take the content itself.
    for (CWObj *obj : {edited, orphan}) {
        select({obj});
        open();
        values().data.editedText = QStringLiteral("Hanako");
        apply({0, ObjPropBits::TextContent, 0, 0});
        close(true);
        EXPECT_EQ(text(obj).text, QStringLiteral("Hanako"));
    }
    EXPECT_EQ(FieldList::find(design(), 3)->value, QStringLiteral("Hanako"));
    EXPECT_EQ(text(other).text, QStringLiteral("Hanako"));
}

TEST_F(PropertyApplyTest, TheCommandRunsTheDialogOverTheSelection)
{
    CWObj *rect = add(ObjectType::Rectangle, RECT{300, 300, 600, 450});
    EXPECT_FALSE(stateOf(ViewCommandIds::ObjectProperties).enabled) << "nothing selected";
    select({rect});
    EXPECT_TRUE(stateOf(ViewCommandIds::ObjectProperties).enabled);
    const QByteArray before = fingerprint();
    const std::size_t stepsBefore = steps();

    // Cancel leaves the design and the undo list as they were, so the values taken above also
    // serve the OK round after it.
    for (bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        // Acts in place of a user and returns 1 for OK, 0 for Cancel. Preview is pressed in both
        // rounds, so Cancel has a change to take back.
        ObjectPropertiesCommand::setDialogRunner([ok](CObjPropDlg &dialog) {
            dialog.objectFixedBox()->setChecked(true);
            dialog.SetModified();
            dialog.previewButton()->click();
            if (ok)
                dialog.accept();
            return ok ? 1 : 0;
        });
        run(ok ? ViewCommandIds::ObjectProperties : ViewCommandIds::ObjectPropertiesMenu);
        // The runner is set on the class, not on an object, so left in place it would outlast this
        // test.
        ObjectPropertiesCommand::setDialogRunner(nullptr);
        if (ok) {
            EXPECT_EQ(el(rect).fixed, 1);
            EXPECT_EQ(steps(), stepsBefore + 1);
        } else {
            EXPECT_EQ(fingerprint(), before);
            EXPECT_EQ(steps(), stepsBefore);
        }
    }
}

} // namespace
