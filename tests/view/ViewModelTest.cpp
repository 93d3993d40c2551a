// The design view's state and commands without a window: sides and panels, panel
// moves with their undo, display toggles, tool choice, option switches and the
// initial update's printer steps.

#include "WorkspaceFixture.h"

#include "view/CToolBase.h"
#include "view/DesignViewModel.h"
#include "view/EditCommandIds.h"
#include "view/ui/CDView.h"
#include "view/ui/DesignWorkspace.h"


#include "document/CGBar.h"
#include "document/CGBase.h"
#include "document/CGTxt.h"
#include "document/CWObj.h"
#include "document/CardObjectFactory.h"
#include "document/designfile/CDDoc.h"
#include "document/designfile/DesignSelection.h"

#include <gtest/gtest.h>

using namespace ViewCommandIds;

namespace {

class ViewModelTest : public WorkspaceFixture
{
protected:
    // Sides 0 to 2 are used and side 3 is not. The rows list the offered panels per side in the
    // order colour, black, overlay, fluorescent, which are mask bits 1, 2, 4 and 8: side 0 offers
    // 0xF, side 1 only 2, and side 2 offers 7. The expected masks in these tests follow from this
    // table.
    ViewModelTest() : WorkspaceFixture({1, 1, 1, 0}, {{{1, 1, 1, 1}, {0, 1, 0, 0}, {1, 1, 1, 0}, {0, 1, 0, 0}}}) {}

    // The layer lists hold the owning pointers, so the result is borrowed. Tests keep it across
    // panel moves and undo and compare by address, which means those operations must move the same
    // object and not put a copy in its place.
    CWObj *add(int side, int type, int panel, const RECT &r = RECT{10, 10, 100, 100})
    {
        return addObject(side, type, panel, r, LineSettings{0, 0}, FillSettings{1, 0, 0});
    }
    // Adds to the present selection without emptying it, in the order given. A test that needs
    // exactly these objects selected calls ClearSelection() first.
    void select(std::initializer_list<CWObj *> objects)
    {
        for (CWObj *obj : objects)
            DesignSelection::AddToSelection(design(), obj, true);
    }
};

} // namespace

TEST_F(ViewModelTest, SetCurrentSideKeepsToUsedSidesAndOfferedPanels)
{
    struct Case {
        const char *name;
        int side, mask, panel;
        bool accepted;
        int currentSide, storedMask, storedPanel;
    };
    // The stored mask is the request cut to the offered bits: 0xF & 2 = 2 on side 1 and 0xF & 7 =
    // 7 on side 2. A requested panel that is not offered turns into black (2), as with panel 8 on
    // side 2. The refused rows expect the state set up at the top of the loop.
    const Case cases[] = {
        {"side 1 limits the mask to black", 1, 0xF, 1, true, 1, 2, 2},
        {"a panel side 2 lacks becomes black", 2, 0xF, 8, true, 2, 7, 2},
        {"side 0 offers all four", 0, 0xC, 8, true, 0, 0xC, 8},
        {"side 3 is not used: nothing changes", 3, 0xF, 1, false, 0, 0, 1},
        {"no side 4", 4, 0xF, 1, false, 0, 0, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Goes back to side 0 before each case so that "nothing changes" has a known meaning. It
        // must come before the selection is made, since an accepted call empties the selection.
        model().SetCurrentSide(0, 3, 1, false);
        // Keeps the array index valid for the case with side 4, which then watches the entry of
        // side 3.
        const auto s = std::size_t(std::clamp(c.side, 0, 3));
        const int maskBefore = model().SidePanelMask[s];
        select({add(0, ObjectType::Rectangle, Panel::Colour)});
        EXPECT_EQ(model().SetCurrentSide(c.side, c.mask, c.panel, false), c.accepted);
        EXPECT_EQ(model().currentSide(), c.currentSide);
        if (c.accepted) {
            EXPECT_EQ(model().SidePanelMask[s], c.storedMask);
            EXPECT_EQ(model().SideCurrentPanel[s], c.storedPanel);
            // This holds for the side 0 case as well, where the side asked for is already the
            // current one.
            EXPECT_TRUE(design().SelectionList.empty()) << "a side change empties the selection";
        } else {
            EXPECT_EQ(model().SidePanelMask[s], maskBefore);
            EXPECT_FALSE(design().SelectionList.empty());
        }
        // A refused change leaves its object selected, and that would otherwise carry over into
        // the next case.
        DesignSelection::ClearSelection(design());
    }
}

TEST_F(ViewModelTest, InitialUpdateStartsEverySideWithColourAndBlack)
{
    // The test runs no update of its own; it looks at what the fixture's initial update left. The
    // starting mask 3 is colour plus black, and side 1 keeps 3 & 2 = 2 of it.
    EXPECT_EQ(model().currentSide(), 0);
    EXPECT_EQ(model().SidePanelMask[0], 3);
    EXPECT_EQ(model().SidePanelMask[1], 2) << "side 1 offers black only";
    EXPECT_EQ(model().SideCurrentPanel[1], 2);
    EXPECT_EQ(model().SidePanelMask[3], 0) << "an unused side keeps its state";
    EXPECT_EQ(model().SideCurrentPanel[3], 2) << "and gets black as its panel";
    EXPECT_EQ(ViewGlobals::instance().CurrentTool, &ViewGlobals::instance().SelectTool());
    EXPECT_EQ(frame.panelTermUpdates, 1);
    EXPECT_EQ(frame.fillColour, model().defaults.drawing.fillColor);
    EXPECT_TRUE(frame.databaseView);
    EXPECT_TRUE(model().initialised);
}

TEST_F(ViewModelTest, PanelMovesChangeLayersAndUndoBack)
{
    CWObj *colour = add(0, ObjectType::Rectangle, Panel::Colour);
    CWObj *overlay = add(0, ObjectType::Oval, Panel::Overlay);
    add(0, ObjectType::Rectangle, Panel::Black);
    select({colour, overlay});
    // With objects of two panels selected, neither panel command shows a check mark; after the
    // move to black both share one panel and its mark appears.
    EXPECT_FALSE(stateOf(PanelColour).checked) << "colour and overlay selected";
    EXPECT_FALSE(stateOf(PanelOverlay).checked);

    run(PanelBlack);
    auto &layers = design().LayerObjectLists[0];
    // Colour and black share layer 0, overlay has layer 1 and fluorescent layer 2. The count of 3
    // is the colour object, which only changes its panel, the black one already there, and the
    // overlay object, which changes lists and is appended at the end.
    ASSERT_EQ(layers[0].size(), 3u);
    EXPECT_TRUE(layers[1].empty());
    EXPECT_EQ(layers[0].back().get(), overlay) << "the moved overlay object is in front";
    EXPECT_EQ(overlay->element()->GetPanel(), Panel::Black);
    // An object's twin has an element of its own, so a move has to set the panel on both or the
    // pair would disagree.
    EXPECT_EQ(overlay->twin()->element()->GetPanel(), Panel::Black);
    EXPECT_EQ(colour->element()->GetPanel(), Panel::Black);
    EXPECT_TRUE(stateOf(PanelBlack).checked);
    EXPECT_TRUE(model().isModified());

    run(PanelFluorescent);
    EXPECT_EQ(design().LayerObjectLists[0][2].size(), 2u);
    // Moving two objects is a single undo step: one call takes both out of layer 2. The second
    // call then undoes the earlier move to black and returns the overlay object to layer 1.
    ASSERT_EQ(CUndo::global().UndoRedo(CUndo::Undo), 1);
    EXPECT_EQ(colour->element()->GetPanel(), Panel::Black);
    EXPECT_EQ(design().LayerObjectLists[0][2].size(), 0u) << "undo puts them back in the black panel's layer";
    ASSERT_EQ(CUndo::global().UndoRedo(CUndo::Undo), 1);
    EXPECT_EQ(overlay->element()->GetPanel(), Panel::Overlay);
    EXPECT_EQ(design().LayerObjectLists[0][1].size(), 1u);
}

// Objects that stood together come back in their order whichever was selected first.
TEST_F(ViewModelTest, UndoOfAPanelMoveKeepsTheOrderOfObjectsThatStoodTogether)
{
    CWObj *rectangle = add(0, ObjectType::Rectangle, Panel::Colour);
    CWObj *barcode = add(0, ObjectType::Barcode, Panel::Colour);
    CWObj *oval = add(0, ObjectType::Oval, Panel::Colour);
    // Selected against the stacking order on purpose: the barcode stands behind the rectangle in
    // the list but is picked first, so the two orders can be told apart.
    select({barcode, rectangle});
    // A copy, taken before the commands run, so the expected order stays fixed whatever they do to
    // the live selection list.
    const std::vector<CWObj *> selected = design().SelectionList;
    const auto order = [](const CardObjectList &list) {
        std::vector<CWObj *> out;
        for (const auto &o : list)
            out.push_back(o.get());
        return out;
    };
    const auto &layers = design().LayerObjectLists[0];

    run(PanelOverlay);
    EXPECT_EQ(order(layers[1]), selected) << "the command moves them in selection order";
    run(EditCommandIds::Undo);
    // Undo must put objects back by their former places. Layer 1 holds barcode, rectangle at this
    // point; inserting them in that order would give the wrong stacking, while places 0 and 1 give
    // rectangle, barcode, oval.
    EXPECT_EQ(order(layers[0]), (std::vector<CWObj *>{rectangle, barcode, oval}));
    run(EditCommandIds::Redo);
    EXPECT_EQ(order(layers[1]), selected);
    EXPECT_EQ(order(layers[0]), (std::vector<CWObj *>{oval}));
}

TEST_F(ViewModelTest, EnableRulesFollowOfferedPanelsAndTheBackgroundLock)
{
    EXPECT_TRUE(stateOf(PanelFluorescent).enabled);
    EXPECT_TRUE(stateOf(ShowOverlay).enabled);
    EXPECT_TRUE(stateOf(Side1).enabled);
    EXPECT_FALSE(stateOf(Side3).enabled) << "side 3 is not used";
    EXPECT_TRUE(stateOf(Side0).checked);

    // Side 0 offers all four panels, and several of these commands were enabled just above, so
    // what is greyed here is due to the background mode and not to a missing panel.
    model().SetBackgroundMode(0, true);
    for (int id : {PanelOverlay, PanelFluorescent, ShowColour, OverlayInvert, Side1, DrawTools[5]}) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(stateOf(id).enabled);
    }
    EXPECT_TRUE(stateOf(PanelBlack).enabled) << "colour and black stay";
    EXPECT_TRUE(stateOf(ToolSelect).enabled);
    // The lock is lifted before the side changes; otherwise the disabled states below could come
    // from it instead of from side 1's offered panels.
    model().SetBackgroundMode(0, false);

    model().SetCurrentSide(1, 2, 2, false);
    EXPECT_FALSE(stateOf(PanelColour).enabled) << "side 1 offers black only";
    EXPECT_FALSE(stateOf(OverlayInvert).enabled);
    EXPECT_TRUE(stateOf(Side1).checked);
}

TEST_F(ViewModelTest, PanelDisplayTogglesAndSwitches)
{
    // An object is selected first so that the empty selection after ShowOverlay shows that
    // changing the displayed panels drops it.
    select({add(0, ObjectType::Rectangle, Panel::Colour)});
    run(ShowOverlay);
    // The commands flip one mask bit each: 3 with overlay (4) added is 7, and 7 without colour (1)
    // is 6.
    EXPECT_EQ(model().SidePanelMask[0], 7);
    EXPECT_TRUE(stateOf(ShowOverlay).checked);
    EXPECT_TRUE(design().SelectionList.empty());
    run(ShowColour);
    EXPECT_EQ(model().SidePanelMask[0], 6);

    run(Grid);
    EXPECT_EQ(model().ShowGrid, 0);
    run(Snap);
    EXPECT_TRUE(ViewGlobals::instance().SnapToGrid);
    EXPECT_TRUE(stateOf(Snap).checked);
    run(Rulers);
    EXPECT_FALSE(frame.rulersShown);
    EXPECT_FALSE(stateOf(Rulers).checked);

    // Cleared here because the commands above may already have marked the design; the check below
    // must depend on OverlayInvert alone.
    model().SetModifiedFlag(false);
    run(OverlayInvert);
    EXPECT_EQ(design().OverlayPanelFlag, 1);
    EXPECT_TRUE(model().isModified());
    run(FluorescentInvert);
    EXPECT_EQ(design().FluorescentPanelFlag, 0);
}

TEST_F(ViewModelTest, ToolChoiceAndTheGallerysSecondClick)
{
    struct Step {
        const char *name;
        bool gallery;
        int item;
        int kind; // -1 select tool
    };
    // The steps build on each other, so their order matters. Picking the active item again in the
    // gallery returns to the select tool, whereas the ribbon command keeps the tool. The last step
    // expects kind 3 because the line tool was left active by the two steps before it.
    const Step steps[] = {
        {"text tool from the ribbon", false, 1441, 5},
        {"gallery: text again ends drawing", true, 1441, -1},
        {"gallery: oval", true, 1429, 2},
        {"gallery: 2-D barcode", true, 1426, 7},
        {"gallery: no item selects", true, 0, -1},
        {"gallery: select item with select current stays", true, 1440, -1},
        {"ribbon: line twice stays line", false, 1431, 3},
        {"ribbon: line twice stays line", false, 1431, 3},
        {"gallery: an item outside the table changes nothing", true, 9999, 3},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.name);
        if (s.gallery)
            model().OnToolGallery(s.item);
        else
            run(s.item);
        EXPECT_EQ(model().activeShapeKind(), s.kind);
        EXPECT_EQ(frame.galleryKind, s.kind) << "the gallery marks the active tool";
    }
    EXPECT_TRUE(stateOf(1431).checked);
    EXPECT_FALSE(stateOf(ToolSelect).checked);
}

TEST_F(ViewModelTest, TextAndBarcodeOptionSwitches)
{
    struct Case {
        const char *name;
        int command;
        std::uint32_t before;
        std::uint32_t after;
    };
    // The low four bits hold the mode: 0 plain, 4 draw all, 5 wrap. A command sets its mode only
    // when the text is plain; from either other mode it goes back to 0, so wrap on 4 gives 0 and
    // not 5. Higher bits pass through: 0x30 becomes 0x35.
    const Case cases[] = {
        {"draw all on plain text", TextDrawAll, 0, 4},
        {"draw all on wrapped text switches fitting off", TextDrawAll, 5, 0},
        {"draw all again", TextDrawAll, 4, 0},
        {"wrap on plain text", TextWrap, 0, 5},
        {"wrap on draw-all text switches fitting off", TextWrap, 4, 0},
        {"other option bits stay", TextWrap, 0x30, 0x35},
    };
    CWObj *text = add(0, ObjectType::Text, Panel::Colour);
    // The cast is unchecked and relies on the object having been created as ObjectType::Text on
    // the line before.
    auto *element = static_cast<CGTxt *>(text->element());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The text is deselected first to show that the command is disabled without it, then
        // selected again for the run.
        DesignSelection::ClearSelection(design());
        EXPECT_FALSE(stateOf(c.command).enabled) << "no text selected";
        select({text});
        element->textOptions = c.before;
        model().SetModifiedFlag(false);
        run(c.command);
        EXPECT_EQ(element->textOptions, c.after);
        EXPECT_TRUE(model().isModified());
        EXPECT_EQ(stateOf(c.command).checked, (c.after & 0xF) == (c.command == TextDrawAll ? 4u : 5u));
    }

    CWObj *bar = add(0, ObjectType::Barcode, Panel::Black);
    DesignSelection::ClearSelection(design());
    select({bar, text});
    // The starting flags are read rather than assumed, because the command flips bit 0x2 and the
    // check mark follows whichever value results.
    const std::uint32_t flags = static_cast<CGBar *>(bar->element())->flags;
    run(BarcodeFitWidth);
    EXPECT_EQ(static_cast<CGBar *>(bar->element())->flags, flags ^ 0x2);
    EXPECT_EQ(stateOf(BarcodeFitWidth).checked, ((flags ^ 0x2) & 0x2) != 0);
    // Covers the text cases above as well, since the history is not cleared anywhere in this test.
    EXPECT_EQ(CUndo::global().undoList().size(), 0u) << "the switches record no undo step";
}

TEST_F(ViewModelTest, ZoomCommandsChecksAndTheZoomBox)
{
    // At this client size fit comes out at 100 percent, the same number as a preset. The check
    // marks must therefore follow the chosen command and not just compare percentages.
    model().setClientSize({1032, 656});
    run(ZoomFit);
    EXPECT_EQ(model().zoomPercent(), 100);
    EXPECT_TRUE(stateOf(ZoomFit).checked);
    EXPECT_FALSE(stateOf(Zoom100).checked) << "fit, not the 100 % preset";
    EXPECT_EQ(frame.zoomBox, QStringLiteral("100 %"));

    // Text typed without a percent sign is accepted. As 150 matches no preset, the mark goes to
    // ZoomEdit and the presets stay unmarked.
    frame.zoomBox = QStringLiteral("150");
    run(ZoomEdit);
    EXPECT_EQ(model().zoomPercent(), 150);
    EXPECT_TRUE(stateOf(ZoomEdit).checked);
    for (int preset : {Zoom75, Zoom100, Zoom200, Zoom300, Zoom400, ZoomFit})
        EXPECT_FALSE(stateOf(preset).checked);
    // Text that is not a number falls back to 100, and this time the 100 % preset carries the mark
    // because the value was not reached through ZoomFit.
    frame.zoomBox = QStringLiteral("abc");
    run(ZoomEdit);
    EXPECT_EQ(model().zoomPercent(), 100);
    EXPECT_TRUE(stateOf(Zoom100).checked);
    EXPECT_FALSE(stateOf(ZoomEdit).checked);
    // Zooming out from 75 takes off 10 points, and the box is rewritten with the new value,
    // replacing the typed text.
    run(Zoom75);
    run(ZoomOut);
    EXPECT_EQ(model().zoomPercent(), 65);
    EXPECT_EQ(frame.zoomBox, QStringLiteral("65 %"));
}

TEST_F(ViewModelTest, UndoDropsTheNewestStepUnlessGrouping)
{
    CUndo &undo = CUndo::global();
    CWObj *obj = add(0, ObjectType::Rectangle, Panel::Colour);
    undo.SaveUndo(1, 3, obj, nullptr);
    undo.SaveUndo(1, 4, obj, nullptr);
    undo.DropNewestStep();
    ASSERT_EQ(undo.undoList().size(), 1u);
    // While grouping is on, the drop is ignored and the count stays at 1; a caller that cancels a
    // gesture cannot remove the step recorded before it.
    undo.setGrouping(true);
    undo.DropNewestStep();
    EXPECT_EQ(undo.undoList().size(), 1u) << "a grouped step belongs to the gesture before";
    undo.setGrouping(false);
    // One step is left, so the second of these two calls runs on an empty history and must leave
    // it empty.
    undo.DropNewestStep();
    undo.DropNewestStep();
    EXPECT_TRUE(undo.undoList().empty());
    EXPECT_FALSE(undo.canUndo());
}

namespace {

// The driver version is written at offset 66 and defaults to 1; a record with version 0 counts as
// having no driver settings of its own.
DocDevMode printerRecord(const QString &name, int driverVersion = 1)
{
    DocDevMode record;
    record.setDeviceName(name);
    record.setU16(66, std::uint16_t(driverVersion));
    return record;
}

} // namespace

// The printer steps of the initial update, for new and stored designs.
TEST_F(ViewModelTest, InitialUpdateFindsVerifiesAndAppliesThePrinter)
{
    const QString local = QStringLiteral("Corvel VANTA-31 Card Printer  [Connection:(USB 0001)]");
    const QString network = QStringLiteral("Corvel VANTA-60 Card Printer  [Connection:(NET 0002)]");
    struct Case {
        const char *name;
        bool newDesign;
        QString stored;
        bool laser;
        std::vector<std::string> printerJournal;
        std::vector<std::string> environmentJournal;
        QStringList promptKeys;
    };
    // The record keeps 31 units of a name.
    const std::string l = local.toStdString();
    const std::string n = network.toStdString();
    // The cut falls just behind the opening bracket: 28 units of name, two spaces and the bracket
    // make 31. The connection text is lost, so a stored name can match an installed printer only
    // by its beginning.
    const std::string lc = local.left(31).toStdString();
    const std::string nc = network.left(31).toStdString();
    // Stored designs start with "init page" in the environment journal only when no usable
    // settings are reached; a design that finds its printer pushes the record to the driver, while
    // a new design takes the settings without a push. With the laser module the network driver's
    // type 6 is set as 7.
    const Case cases[] = {
        {"new design takes the installed printer", true, {}, false,
         {"driver settings " + l, "set doc dev " + lc + " type 4", "set doc dev " + lc + " type 4"},
         {"match " + l}, {}},
        {"stored local printer (its name cut), pushed to its driver", false, local, false,
         {"driver settings " + l, "push " + l, "set doc dev " + lc + " type 4", "set doc dev " + lc + " type 4"},
         {"match " + l}, {}},
        {"stored network printer with the laser module", false, network, true,
         {"driver settings " + n, "push " + n, "set doc dev " + nc + " type 7", "set doc dev " + nc + " type 7"},
         {"match " + n}, {}},
        {"stored name found by its beginning", false, QStringLiteral("Corvel VANTA-31"), false,
         {"driver settings " + l, "push " + l, "set doc dev " + lc + " type 4", "set doc dev " + lc + " type 4"},
         {"match " + l}, {}},
        {"a printer whose driver is not ours (text 2288)", false, QStringLiteral("Corvel VANTA-99"), false, {},
         {"init page", "match Corvel VANTA-99"}, {QString()}},
        {"unknown printer: the stored settings stand", false, QStringLiteral("Office Laser"), false, {},
         {"init page", "match Office Laser"}, {}},
        {"driver settings unreadable", false, QStringLiteral("Corvel VANTA-50"), false,
         {"driver settings Corvel VANTA-50"}, {"init page", "match Corvel VANTA-50"}, {QStringLiteral("M0138")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture's own initial update and the earlier cases have already written to these
        // journals, so they are emptied before the call under test.
        printers = FakeDesignPrinters();
        printers.local = {local, QStringLiteral("Corvel VANTA-99"), QStringLiteral("Corvel VANTA-50")};
        printers.network = {network};
        printers.installed = local;
        // The gaps decide the failing cases. One listed printer has no type here and leads to the
        // prompt with an empty key; another has type 5 but no entry in settings, which leads to
        // M0138.
        printers.driverType = {{local, 4}, {network, 6}, {QStringLiteral("Corvel VANTA-50"), 5}};
        printers.settings = {{local, printerRecord(local)}, {network, printerRecord(network)}};
        environment.journal.clear();
        prompt.clear();
        // In the first case the stored name is empty, and the installed printer has to supply the
        // name instead.
        design().DocDevModeRecord = printerRecord(c.stored);
        design().LaserDesignFlag = c.laser ? 1 : 0;
        model().document().NewDesignFlag = c.newDesign ? 1 : 0;
        model().OnInitialUpdate();
        EXPECT_EQ(printers.journal, c.printerJournal);
        EXPECT_EQ(environment.journal, c.environmentJournal);
        EXPECT_EQ(prompt.keys(), c.promptKeys);
        EXPECT_TRUE(model().initialised) << "no printer fault stops the view from opening";
    }
}

// A stored design without driver settings of its own takes the driver's, keeping its
// own orientation and paper size.
TEST_F(ViewModelTest, StoredSettingsWithoutDriverVersionTakeTheDrivers)
{
    const QString name = QStringLiteral("Corvel VANTA-31 Card Printer");
    printers.local = {name};
    printers.driverType = {{name, 4}};
    DocDevMode driver = printerRecord(name, 0x0401);
    driver.setU16(DocDevMode::Orientation, 2);
    driver.setU16(90, 300); // print quality
    printers.settings = {{name, driver}};
    // Version 0 triggers the merge. Driver and design disagree on orientation (2 against 1), so
    // the result shows which side won; offset 80 and the ribbon value are set in the design's
    // record alone and must survive.
    DocDevMode stored = printerRecord(name, 0);
    stored.setU16(DocDevMode::Orientation, 1);
    stored.setU16(80, 540);
    stored.setI32(DocDevMode::PC1Ribbon, 9);
    design().DocDevModeRecord = stored;
    model().document().NewDesignFlag = 0;
    model().OnInitialUpdate();
    // Version and print quality come from the driver, orientation and offset 80 from the design.
    // The merged record is both pushed to the driver and stored in the design, so the two stay
    // equal.
    EXPECT_EQ(printers.pushed.u16(66), 0x0401);
    EXPECT_EQ(printers.pushed.u16(90), 300);
    EXPECT_EQ(printers.pushed.orientation(), 1);
    EXPECT_EQ(printers.pushed.u16(80), 540);
    EXPECT_EQ(printers.pushed.pc1Ribbon(), 9) << "the private block is the design's";
    EXPECT_EQ(design().DocDevModeRecord, printers.pushed);
}
