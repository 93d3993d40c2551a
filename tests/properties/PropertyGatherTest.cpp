/*
 * Drives the object property dialog over a selection of card objects and checks which change bits
 * and edited values it hands back. Objects are added first; open() then scans them into the shared
 * state and builds the dialog on it, so later additions would not be seen. The pages are worked as
 * an operator would, and OK or Preview sends WM_OBJPROP_APPLY to a probe in the view's place.
 * Rules about single values are tables run by runGatherCases(), while focus, timing and the
 * traffic between pages have tests of their own.
 */
#include "PropertyFixture.h"

#include "foundation/controls/ui/CLineCombo.h"
#include "foundation/controls/ui/CSpinEdit.h"
#include "foundation/controls/ui/CSpinWnd.h"
#include "platform/win/WindowMessage.h"
#include "properties/ObjPropBits.h"
#include "properties/ObjPropIds.h"
#include "properties/ui/CBasePropDlg.h"
#include "properties/ui/CLaserPropDlg.h"
#include "properties/ui/CObjPropDlg.h"
#include "properties/ui/CSizePropDlg.h"
#include "properties/ui/CXTPColorPopupButton.h"

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <functional>

using namespace ObjPropBits;
using namespace ObjPropIds;

namespace {

// The active view: records each apply with the change mask it was handed.
class ViewProbe : public QObject
{
public:
    // One received apply. The mask is held by value, so it still shows what was sent after the
    // dialog goes on changing its own. fromPreview is 1 for the Preview button and 0 for OK.
    struct Apply {
        ObjPropMask mask;
        LPARAM fromPreview;
    };
    std::vector<Apply> applies;
    std::vector<int> commands;

    bool event(QEvent *e) override
    {
        // Events that are not window messages, and messages other than the apply, fall through to
        // QObject.
        if (WindowMessage *m = WindowMessage::from(e)) {
            if (m->id() == WM_OBJPROP_APPLY) {
                // wParam carries the address of the sender's mask, so it must be read while the
                // message is being handled.
                applies.push_back({*reinterpret_cast<const ObjPropMask *>(m->wParam()), m->lParam()});
                return m->reply(1);
            }
        }
        return QObject::event(e);
    }
};

// A selection together with the view its dialog reports to. The dialog works on this object's
// state and its command callback captures this, so the object must outlive the dialog; declare it
// first.
struct PropertyGather : CardSelection {
    std::unique_ptr<CObjPropDlg> open()
    {
        // The scan has to come before the dialog, which fills its pages from the state and the
        // type bits.
        scan();
        auto dialog = std::make_unique<CObjPropDlg>(state, &view, [this](int id) { view.commands.push_back(id); },
                                                    nullptr, selectedTypeBits());
        return dialog;
    }

    // Types into a box and leaves it, as the operator does.
    static void type(CSpinEdit *box, const QString &text)
    {
        // The keys go straight to the box, which works without showing the dialog. As the box then
        // never had the real focus, the focus-out event is sent by hand; it makes the box tidy its
        // text, for example "20" into "19.99 mm".
        box->clear();
        QTest::keyClicks(box, text);
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(box, &out);
    }

    ViewProbe view;
};

struct PropertyGatherTest : ::testing::Test, PropertyGather {
};

// One row of a table: select adds the objects, act works the open dialog, and check sees only the
// state left after OK.
struct GatherCase {
    const char *name;
    std::function<void(PropertyGather &)> select;
    std::function<void(CObjPropDlg &)> act;
    std::function<void(const ObjPropState &)> check;
};

// Each case: select, open the dialog, act, OK; one apply after OK with the gathered mask.
void runGatherCases(const std::vector<GatherCase> &cases)
{
    for (const GatherCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own state and view, so the single apply expected below cannot come
        // from an earlier one. Being declared before the dialog, it is also destroyed after it.
        PropertyGather t;
        c.select(t);
        auto dialog = t.open();
        c.act(*dialog);
        dialog->accept();
        // A wrong count ends the whole table, because the lines below index the first apply.
        ASSERT_EQ(t.view.applies.size(), 1u);
        EXPECT_EQ(t.view.applies[0].fromPreview, 0);
        // The view must be handed the same mask that stays in the state, since the checks read it
        // from there.
        EXPECT_EQ(t.view.applies[0].mask, t.state.ObjPropChangeMask);
        c.check(t.state);
    }
}

// ok tells whether the picker was confirmed; hasColor false with ok true is the choice of "no
// colour", which is not the same as cancelling.
ColorPickerAnswer answer(bool ok, COLORREF color, bool hasColor)
{
    return {ok, {color, hasColor}};
}

void pickWith(CObjPropDlg &d, ColorPickerAnswer a, QPushButton *button)
{
    // The scripted picker has to be in place before the click, so that the click gets its answer
    // at once and no colour dialog waits for input.
    d.fillLinePage()->setPickColor([a](QWidget *, const ColorChoice &) { return a; });
    button->click();
}

// Two rectangles that differ in everything the pages show.
void allDiffer(PropertyGather &t)
{
    CGBase &a = t.add(ObjectType::Rectangle, RECT{10, 20, 110, 220});
    // Added last, so this is the primary selection, and its fixed state is the one the dialog
    // takes. Widths are 100 and 300 dots, heights 200 and 100, so no size is shared.
    CGBase &b = t.add(ObjectType::Rectangle, RECT{30, 40, 330, 140});
    b.rotation = 90;
    b.lineStyle = 2;
    b.lineWidth = 9;
    b.lineColor = 0xFF;
    b.fill = 0;
    b.fillColor = 0xFF00;
    b.fillTransparency = 50;
    b.fixed = 1;
    a.fixed = 0;
    b.laserPower = 50;
    b.laserSpeed = 500;
    b.laserAngle = 25;
}

TEST(PropertyGather, ReportsWhatThePagesChanged)
{
    const std::vector<GatherCase> cases = {
        {"untouched, nothing shared: only the fixed state", allDiffer, [](CObjPropDlg &) {},
         [](const ObjPropState &s) { EXPECT_EQ(s.ObjPropChangeMask, (ObjPropMask{PropW1::Fixed, 0, 0, 0})); }},
        {"untouched, all shared: the shared values as read", [](PropertyGather &t) { t.add(ObjectType::Oval); },
         [](CObjPropDlg &) {},
         [](const ObjPropState &s) {
             // Values shared by the whole selection are reported even when nobody touched them.
             // Fill and its colour are not among them: they need a confirmed pick.
             EXPECT_EQ(s.ObjPropChangeMask.words[W1], PropW1::LineStyle | PropW1::LineWidth | SizeBoxes
                                                          | PropW1::FillTransparency | ObjPropBits::Laser);
             EXPECT_EQ(s.Values.size.edited, s.Values.size.read);
             EXPECT_EQ(s.Values.fillLine.edited, s.Values.fillLine.read);
         }},
        {"fill set to no colour", [](PropertyGather &t) { t.add(ObjectType::Rectangle).fillColor = 0xFF; },
         [](CObjPropDlg &d) { pickWith(d, answer(true, 0xFF, false), d.fillLinePage()->fillButton()); },
         [](const ObjPropState &s) {
             EXPECT_TRUE(s.ObjPropChangeMask.has(W1, PropW1::Fill));
             EXPECT_TRUE(s.ObjPropChangeMask.has(W1, PropW1::FillColor));
             // "No colour" clears the fill flag but keeps the colour value, and both bits are
             // reported.
             EXPECT_EQ(s.Values.fillLine.edited.fill, 0);
             EXPECT_EQ(s.Values.fillLine.edited.fillColor, 0xFFu);
         }},
        {"picker cancelled: fill not reported", [](PropertyGather &t) { t.add(ObjectType::Rectangle); },
         [](CObjPropDlg &d) { pickWith(d, answer(false, 0xFFFFFF, true), d.fillLinePage()->fillButton()); },
         [](const ObjPropState &s) { EXPECT_FALSE(s.ObjPropChangeMask.has(W1, PropW1::Fill | PropW1::FillColor)); }},
        {"line set to no colour: no line", [](PropertyGather &t) { t.add(ObjectType::Rectangle).lineStyle = 3; },
         [](CObjPropDlg &d) { pickWith(d, answer(true, 0, false), d.fillLinePage()->lineButton()); },
         [](const ObjPropState &s) {
             EXPECT_TRUE(s.ObjPropChangeMask.has(W1, PropW1::LineColor));
             EXPECT_TRUE(s.ObjPropChangeMask.has(W1, PropW1::LineStyle));
             // A line has no flag of its own for "no colour"; style 255 stands for no line and
             // replaces the former style 3.
             EXPECT_EQ(s.Values.fillLine.edited.lineStyle, 255);
         }},
        {"a colour given to no line: solid", [](PropertyGather &t) { t.add(ObjectType::Rectangle).lineStyle = 255; },
         [](CObjPropDlg &d) { pickWith(d, answer(true, 0xFF0000, true), d.fillLinePage()->lineButton()); },
         [](const ObjPropState &s) {
             EXPECT_TRUE(s.ObjPropChangeMask.has(W1, PropW1::LineColor));
             // Without this change of style the picked colour would stay invisible, as the object
             // had no line to show it on.
             EXPECT_EQ(s.Values.fillLine.edited.lineStyle, 0);
             EXPECT_EQ(s.Values.fillLine.edited.lineColor, 0xFF0000u);
         }},
        {"line styles differ and the box stays empty: no style bit", allDiffer, [](CObjPropDlg &) {},
         [](const ObjPropState &s) { EXPECT_FALSE(s.ObjPropChangeMask.has(W1, PropW1::LineStyle)); }},
        {"mixed widths, 20 typed and OK pressed in the box", allDiffer,
         [](CObjPropDlg &d) { QTest::keyClicks(d.sizePage()->box(Ctrl::Width), QStringLiteral("20")); },
         [](const ObjPropState &s) {
             EXPECT_TRUE(s.ObjPropChangeMask.has(W1, PropW1::Width));
             // The box was never left, so its text was not moved to a whole dot: 20 mm arrives as
             // exactly 2000 hundredths.
             EXPECT_EQ(s.Values.size.edited.width, 2000);
         }},
        {"mixed widths, 20 typed and the box left: the nearest dot", allDiffer,
         [](CObjPropDlg &d) {
             PropertyGather::type(d.sizePage()->box(Ctrl::Width), QStringLiteral("20"));
             // 2000 * 300 / 2540 is 236.2, so the nearest dot is 236. That is 1998.1 hundredths of
             // a millimetre, which the box shows as 19.99.
             EXPECT_EQ(d.sizePage()->box(Ctrl::Width)->text(), QStringLiteral("19.99 mm"));
         },
         [](const ObjPropState &s) {
             EXPECT_TRUE(s.ObjPropChangeMask.has(W1, PropW1::Width));
             EXPECT_EQ(s.Values.size.edited.width, 1999);
             ObjPropValues v = s.Values;
             ObjPropScan::ConvertPropertyUnits(v, 1, 1, 300);
             // The way back to dots must give 236 again, so showing the rounded length does not
             // shift the size.
             EXPECT_EQ(v.size.edited.width, MulDiv(2000, 300, 2540));
         }},
        {"a shared width emptied: not reported", [](PropertyGather &t) { t.add(ObjectType::Rectangle); },
         [](CObjPropDlg &d) { PropertyGather::type(d.sizePage()->box(Ctrl::Width), QString()); },
         [](const ObjPropState &s) {
             // An empty box means "leave it alone", even where the objects shared a value; the
             // untouched height is still reported.
             EXPECT_FALSE(s.ObjPropChangeMask.has(W1, PropW1::Width));
             EXPECT_TRUE(s.ObjPropChangeMask.has(W1, PropW1::Height));
         }},
        {"mixed widths, 0 typed: one dot", allDiffer,
         [](CObjPropDlg &d) { PropertyGather::type(d.sizePage()->box(Ctrl::Width), QStringLiteral("0")); },
         [](const ObjPropState &s) {
             // Converted back to dots, because the rule is a smallest size of one dot and not a
             // length in millimetres.
             ObjPropValues v = s.Values;
             ObjPropScan::ConvertPropertyUnits(v, 1, 1, 300);
             EXPECT_EQ(v.size.edited.width, 1);
         }},
        {"mixed widths, letters typed: one dot", allDiffer,
         [](CObjPropDlg &d) { PropertyGather::type(d.sizePage()->box(Ctrl::Width), QStringLiteral("abc")); },
         [](const ObjPropState &s) {
             // Text without a number is treated like a typed 0, unlike an emptied box, which
             // reports nothing.
             ObjPropValues v = s.Values;
             ObjPropScan::ConvertPropertyUnits(v, 1, 1, 300);
             EXPECT_EQ(v.size.edited.width, 1);
         }},
        {"200 % with the aspect kept doubles width and height",
         [](PropertyGather &t) {
             // The flag is set before the dialog opens, so the page starts with the aspect kept.
             t.state.KeepAspect = 1;
             t.add(ObjectType::Rectangle, RECT{0, 0, 600, 300});
         },
         [](CObjPropDlg &d) {
             PropertyGather::type(d.sizePage()->box(Ctrl::ScaleX), QStringLiteral("200"));
             // Carries the typed scale over to the other boxes at once, without waiting for the
             // page's timer.
             d.sizePage()->runChecks();
             EXPECT_EQ(d.sizePage()->box(Ctrl::ScaleY)->text(), QStringLiteral("200 %"));
         },
         [](const ObjPropState &s) {
             // 600 x 300 dots read as 5080 x 2540 hundredths of a millimetre, so 10160 x 5080 is
             // expected.
             EXPECT_EQ(s.Values.size.edited.width, 2 * s.Values.size.read.width);
             EXPECT_EQ(s.Values.size.edited.height, 2 * s.Values.size.read.height);
         }},
        {"a background image reports no position, size or line",
         [](PropertyGather &t) { t.addAs<CGImg>(ObjectType::Image).background = 1; }, [](CObjPropDlg &) {},
         [](const ObjPropState &s) {
             EXPECT_FALSE(s.ObjPropChangeMask.has(W1, BackgroundImageSize | BackgroundImageLine));
         }},
    };
    runGatherCases(cases);
}

TEST_F(PropertyGatherTest, TypedWidthSetsTheScaleButNotFromAMixedWidth)
{
    add(ObjectType::Rectangle, RECT{0, 0, 600, 300});
    auto dialog = open();
    CSizePropDlg *size = dialog->sizePage();
    // The width of 600 dots is 50.80 mm, so 101.60 is 200 %. The aspect is not kept here, which
    // leaves the vertical scale at 100 %.
    type(size->box(Ctrl::Width), QStringLiteral("101.60"));
    size->runChecks();
    EXPECT_EQ(size->box(Ctrl::ScaleX)->text(), QStringLiteral("200 %"));
    EXPECT_EQ(size->box(Ctrl::ScaleY)->text(), QStringLiteral("100 %"));

    // With widths of 100 and 300 dots there is no single width to measure the typed one against,
    // so the scale stays at 100 %.
    PropertyGather mixed;
    allDiffer(mixed);
    auto second = mixed.open();
    type(second->sizePage()->box(Ctrl::Width), QStringLiteral("20"));
    second->sizePage()->runChecks();
    EXPECT_EQ(second->sizePage()->box(Ctrl::ScaleX)->text(), QStringLiteral("100 %"));
}

TEST_F(PropertyGatherTest, PreviewAppliesOnlyAfterAChange)
{
    add(ObjectType::Rectangle);
    auto dialog = open();
    // Filling the boxes while the dialog is built must not count as an edit, or Preview would be
    // offered straight away.
    EXPECT_FALSE(dialog->previewButton()->isEnabled()) << "setting up the pages is no change";
    EXPECT_FALSE(dialog->isModified());
    dialog->fillLinePage()->lineStyleBox()->setCurrentIndex(2);
    ASSERT_TRUE(dialog->previewButton()->isEnabled());
    dialog->previewButton()->click();
    ASSERT_EQ(view.applies.size(), 1u);
    EXPECT_EQ(view.applies[0].fromPreview, 1);
    EXPECT_EQ(state.Values.fillLine.edited.lineStyle, 2);
    // The button goes off again after the apply; it takes another change to enable it.
    EXPECT_FALSE(dialog->previewButton()->isEnabled());
}

TEST_F(PropertyGatherTest, SetAsDefaultIsPostedAfterTheApply)
{
    add(ObjectType::Rectangle);
    auto dialog = open();
    dialog->setAsDefaultBox()->setChecked(true);
    dialog->accept();
    EXPECT_EQ(view.applies.size(), 1u);
    // The command is still queued when accept() returns, so the view has the applied values before
    // it runs. Only the event loop below delivers it.
    EXPECT_TRUE(view.commands.empty()) << "posted, not run inside OK";
    QCoreApplication::processEvents();
    EXPECT_EQ(view.commands, std::vector<int>{ID_SET_DEFAULT_FORMAT});
}

TEST(PropertyGather, ObjectFixedComesFromThePrimarySelection)
{
    for (const int primaryFixed : {0, 1}) {
        PropertyGather t;
        // The first object gets the opposite state, so the box can only be right if it follows the
        // object added last.
        t.add(ObjectType::Rectangle).fixed = 1 - primaryFixed;
        t.add(ObjectType::Rectangle).fixed = primaryFixed;
        auto dialog = t.open();
        EXPECT_EQ(dialog->objectFixedBox()->isChecked(), primaryFixed == 1);
    }
}

TEST_F(PropertyGatherTest, PagesShowTheReadValuesOrStayEmpty)
{
    allDiffer(*this);
    auto dialog = open();
    CBasePropDlg *fillLine = dialog->fillLinePage();
    EXPECT_FALSE(fillLine->fillButton()->hasColor()) << "fill flags differ";
    // An index of -1 leaves the list without a choice, so differing styles are not mistaken for
    // the first entry.
    EXPECT_EQ(fillLine->lineStyleBox()->currentIndex(), -1);
    EXPECT_TRUE(fillLine->lineWidthBox()->text().isEmpty());
    EXPECT_TRUE(dialog->sizePage()->box(Ctrl::Left)->text().isEmpty());

    PropertyGather single;
    CGBase &e = single.add(ObjectType::Rectangle, RECT{0, 0, 300, 600});
    e.lineWidth = 5;
    e.lineStyle = 255;
    auto second = single.open();
    // Line widths count tenths of a millimetre, so 5 is 0.5 mm; the height is in dots, and 600 of
    // them make 50.80 mm.
    EXPECT_EQ(second->fillLinePage()->lineWidthBox()->text(), QStringLiteral("0.5 mm"));
    EXPECT_EQ(second->fillLinePage()->lineStyleBox()->currentIndex(), 0) << "no line shows the first style";
    // The style list looks the same as for a solid line here, so the missing colour on the button
    // is what tells the two apart.
    EXPECT_FALSE(second->fillLinePage()->lineButton()->hasColor());
    EXPECT_EQ(second->sizePage()->box(Ctrl::Height)->text(), QStringLiteral("50.80 mm"));
}

TEST_F(PropertyGatherTest, LinesWithImagesCannotBeFilled)
{
    add(ObjectType::Line);
    add(ObjectType::Image);
    auto dialog = open();
    // One unfillable selection switches off the fill button alone; the line can still be edited
    // for both types.
    EXPECT_FALSE(dialog->fillLinePage()->fillButton()->isEnabled());
    EXPECT_TRUE(dialog->fillLinePage()->lineButton()->isEnabled());
}

} // namespace

namespace {

// The image page shows the rotation too; a page of its kind stands in for it here.
TEST_F(PropertyGatherTest, RotationPassesBetweenPagesWithoutEchoingBack)
{
    add(ObjectType::Image);
    auto dialog = open();
    std::vector<int> otherPageGot;
    RotationEcho &echo = dialog->rotationEcho();
    // Registers a page under its kind with the function that receives rotations from other pages.
    // This one reports back from inside the call, as a real box would, so a relay without a guard
    // would go round in circles.
    echo.addPage(ObjPropPageKind::Image, [&](int degrees) {
        otherPageGot.push_back(degrees);
        // Setting its box raises its own change, which must not come back.
        echo.edited(ObjPropPageKind::Image, degrees);
    });
    CSpinEdit *rotation = dialog->sizePage()->box(Ctrl::Rotation);
    // One step is a quarter turn, so the box goes from 0 to 90 and the other page must hear of it
    // exactly once.
    rotation->StepUp();
    EXPECT_EQ(rotation->text(), QStringLiteral("90 °"));
    EXPECT_EQ(otherPageGot, std::vector<int>{90});

    // The other way round: the size page's box follows, and says nothing back.
    echo.edited(ObjPropPageKind::Image, 180);
    EXPECT_EQ(rotation->text(), QStringLiteral("180 °"));
    // Still the single 90: setting the size page's box from outside must not be reported as an
    // edit of that page.
    EXPECT_EQ(otherPageGot, std::vector<int>{90});
}

} // namespace

namespace {

TEST(PropertyGather, DialogShowsTheTabsOfItsSelection)
{
    struct Case {
        const char *name;
        std::vector<int> types;
        std::vector<int> tabs;
    };
    namespace K = ObjPropPageKind;
    // The kinds are listed in tab order. A text has two pages more than a rectangle, and an image
    // selected together with a line brings no image page.
    const std::vector<Case> cases = {
        {"a text", {ObjectType::Text}, {K::Data, K::FillLine, K::Size, K::Text, K::Laser}},
        {"a rectangle", {ObjectType::Rectangle}, {K::FillLine, K::Size, K::Laser}},
        {"lines with an image", {ObjectType::Line, ObjectType::Image}, {K::FillLine, K::Size, K::Laser}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PropertyGather t;
        for (int type : c.types)
            t.add(type);
        auto dialog = t.open();
        EXPECT_EQ(dialog->tabKinds(), c.tabs);
        EXPECT_EQ(dialog->tabs()->currentIndex(), 0);
    }
}

} // namespace

namespace {

// While the operator types in a box (focus inside), the box says nothing itself: the
// page's timer must pick the text up half a second after the last key.
TEST_F(PropertyGatherTest, TypingIsCheckedByThePageTimer)
{
    add(ObjectType::Rectangle);
    auto dialog = open();
    dialog->show();
    // Keyboard focus needs an active window, so the dialog is really shown here, unlike in the
    // tests that send the focus-out event by hand.
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    dialog->tabs()->setCurrentWidget(dialog->sizePage());
    CSpinEdit *left = dialog->sizePage()->box(Ctrl::Left);
    left->setFocus();
    ASSERT_TRUE(left->hasFocus());
    // The box already holds the left edge; selecting it lets the typed 12 replace the text instead
    // of joining it.
    left->selectAll();
    QTest::keyClicks(left, QStringLiteral("12"));
    EXPECT_FALSE(dialog->isModified()) << "no check before the pause";
    // No focus-out is sent, so only the timer can notice the text. The limit of 3 seconds leaves
    // ample room for the half-second pause.
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialog->isModified(); }, 3000));
    EXPECT_TRUE(dialog->previewButton()->isEnabled());
}

} // namespace

namespace {

TEST_F(PropertyGatherTest, UseAspectRatioTogglesTheKeptFlagWithoutAChange)
{
    add(ObjectType::Rectangle);
    auto dialog = open();
    QCheckBox *keep = dialog->sizePage()->keepAspectBox();
    // Three clicks, because a box with a third state would show it within one round. The flag is
    // written to the state on each click, without waiting for OK.
    for (const int expected : {1, 0, 1}) {
        keep->click();
        EXPECT_EQ(state.KeepAspect, expected);
        EXPECT_EQ(keep->checkState(), expected ? Qt::Checked : Qt::Unchecked) << "never the third state";
    }
    // The flag governs how later edits behave and is no property of the objects, so there is
    // nothing to apply.
    EXPECT_FALSE(dialog->isModified());
}

} // namespace

TEST(PropertyGather, LaserPageReportsItsValues)
{
    const auto laser = [](CGBase &e, int power, int speed, int angle) {
        e.laserPower = power;
        e.laserSpeed = speed;
        e.laserAngle = angle;
    };
    const std::vector<GatherCase> cases = {
        {"shared values, the angle negative",
         [&](PropertyGather &t) {
             // Power and angle are shared and only the speeds differ, so one page shows both kinds
             // of box.
             laser(t.add(ObjectType::Rectangle), 50, 300, -25);
             laser(t.add(ObjectType::Oval), 50, 400, -25);
         },
         [](CObjPropDlg &d) {
             CLaserPropDlg *page = d.laserPage();
             // A failed assertion leaves only this lambda; it keeps the lines below from using a
             // null page.
             ASSERT_NE(page, nullptr);
             EXPECT_EQ(page->powerBox()->text(), QStringLiteral("50 %"));
             EXPECT_TRUE(page->speedBox()->text().isEmpty()) << "speeds differ";
             // The sign has a list of its own and the box holds the bare amount, so -25 appears as
             // "-" and 25.
             EXPECT_EQ(page->signList()->currentText(), QStringLiteral("-"));
             EXPECT_EQ(page->angleBox()->text().trimmed(), QStringLiteral("25"));
         },
         [](const ObjPropState &s) {
             EXPECT_TRUE(s.ObjPropChangeMask.has(W1, PropW1::LaserPower | PropW1::LaserAngle));
             EXPECT_FALSE(s.ObjPropChangeMask.has(W1, PropW1::LaserSpeed));
             EXPECT_EQ(s.Values.laser.edited.power, 50);
             EXPECT_EQ(s.Values.laser.edited.angle, -25);
             EXPECT_EQ(s.Values.laser.edited.speed, s.Values.laser.read.speed) << "not shared: the read value stays";
         }},
        {"typed speed and sign",
         [&](PropertyGather &t) {
             // All three values differ, so a bit can only come from what is typed below; the
             // untouched power must stay unreported.
             laser(t.add(ObjectType::Rectangle), 20, 300, 30);
             laser(t.add(ObjectType::Oval), 40, 400, 21);
         },
         [](CObjPropDlg &d) {
             PropertyGather::type(d.laserPage()->speedBox(), QStringLiteral("1500"));
             PropertyGather::type(d.laserPage()->angleBox(), QStringLiteral("33"));
             // Entry 1 is the minus sign, which turns the typed 33 into -33 when the page is
             // gathered.
             d.laserPage()->signList()->setCurrentIndex(1);
         },
         [](const ObjPropState &s) {
             EXPECT_TRUE(s.ObjPropChangeMask.has(W1, PropW1::LaserSpeed | PropW1::LaserAngle));
             EXPECT_FALSE(s.ObjPropChangeMask.has(W1, PropW1::LaserPower));
             EXPECT_EQ(s.Values.laser.edited.speed, 1500);
             EXPECT_EQ(s.Values.laser.edited.angle, -33);
         }},
    };
    runGatherCases(cases);
}
