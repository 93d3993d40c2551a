/*
 * Ties the design view's edit, arrange, line, fill and text commands to the functions that carry
 * them out, along with the rules for their enabled and checked states. add fills the map in four
 * groups, and the stored lambdas read the model when they run, so states follow the current
 * selection and background lock without being cached here. Ribbon gallery choices take a second
 * path through galleryChosen, because they carry a value that a plain command has no room for.
 */
#include "EditCommandMap.h"

#include "ArrangeCommands.h"
#include "ClipboardCommands.h"
#include "DesignViewModel.h"
#include "EditCommandIds.h"
#include "FontComboCommands.h"
#include "GroupCommands.h"
#include "LineFillCommands.h"
#include "OrderCommands.h"
#include "TextFormatCommands.h"
#include "TurnCommands.h"
#include "FrameServices.h"
#include "UndoCommands.h"

#include "document/CGTxt.h"
#include "document/DesignState.h"

#include "foundation/commands/CommandRouter.h"

#include <QClipboard>
#include <QGuiApplication>

namespace EditCommandMap {

using namespace EditCommandIds;

namespace {

int selectedCount(const DesignViewModel &m)
{
    return int(m.state().SelectionList.size());
}

// Enabled with at least `least` selected objects, and not while a background is edited.
CommandMap::Update needs(const DesignViewModel &m, int least)
{
    // The threshold is captured by value, as the rule outlives this call, and the model by
    // reference. With needs(m, 2) a single selected object leaves the command disabled.
    return [&m, least](CommandState &s) { s.enabled = selectedCount(m) >= least && !m.backgroundLock(); };
}

void addEdit(CommandMap &map, DesignViewModel &m)
{
    // The shared rule: something is selected, nothing else asked.
    const CommandMap::Update needSelection = [&m](CommandState &s) { s.enabled = selectedCount(m) > 0; };

    // Registered without a state rule, as are PasteAtPoint, Group, Ungroup and FontColorReset; for
    // these the code here decides no enabled state.
    map.add(SelectAll, [&m] { ClipboardCommands::selectAll(m); });
    map.add(Copy, [&m] { ClipboardCommands::copy(m); }, needSelection);
    map.add(Cut, [&m] { ClipboardCommands::cut(m); }, needSelection);
    map.add(Delete, [&m] { ClipboardCommands::deleteSelection(m); }, needSelection);
    map.add(Paste, [&m] { ClipboardCommands::paste(m); }, [&m](CommandState &s) {
        // Asked afresh at each update, so the state follows what other programs put on the
        // clipboard. The pointer is tested before mimeData is called on it.
        const QClipboard *clipboard = QGuiApplication::clipboard();
        s.enabled = clipboard && ClipboardCommands::canPaste(clipboard->mimeData()) && !m.backgroundLock();
    });
    map.add(PasteAtPoint, [&m] { ClipboardCommands::pasteAtPoint(m); });
    // These ids get a state but no action: the ribbon control itself runs nothing from this map.
    map.addUpdate(RibbonArrange, needSelection);
    map.addUpdate(RibbonRotate, needSelection);
    for (int id : {ArrangePopup, FontUnitPopup})
        map.addUpdate(id, [](CommandState &s) { s.enabled = true; });

    // One test serves both commands of a direction, so Backward and ToBack are enabled and
    // disabled together, and likewise Forward and ToFront.
    const CommandMap::Update back = [&m](CommandState &s) { s.enabled = OrderCommands::canMoveBack(m); };
    const CommandMap::Update front = [&m](CommandState &s) { s.enabled = OrderCommands::canMoveFront(m); };
    map.add(ToBack, [&m] { OrderCommands::toBack(m); }, back);
    map.add(Backward, [&m] { OrderCommands::backward(m); }, back);
    map.add(Forward, [&m] { OrderCommands::forward(m); }, front);
    map.add(ToFront, [&m] { OrderCommands::toFront(m); }, front);

    map.add(Group, [&m] { GroupCommands::group(m); });
    map.add(Ungroup, [&m] { GroupCommands::ungroup(m); });
    map.add(Undo, [&m] { UndoCommands::undo(m); }, [&m](CommandState &s) { s.enabled = UndoCommands::canUndo(m); });
    map.add(Redo, [&m] { UndoCommands::redo(m); }, [&m](CommandState &s) { s.enabled = UndoCommands::canRedo(m); });

    for (const auto &[id, angle] : {std::pair{Rotate90, 90}, std::pair{Rotate270, 270}, std::pair{Rotate180, 180}}) {
        // Copied to a plain variable because a lambda cannot capture a structured binding before
        // C++20. The other loops over pairs do the same.
        const int a = angle;
        map.add(id, [&m, a] { TurnCommands::rotate(m, a); }, needSelection);
    }
}

void addArrange(CommandMap &map, DesignViewModel &m)
{
    using namespace ArrangeCommands;
    // Aligning, matching sizes and distributing relate objects to each other and so ask for two.
    // With one object selected they are disabled, while the centre commands, which ask for one,
    // stay available.
    for (const auto &[id, edge] : {std::pair{AlignLeft, Edge::Left}, std::pair{AlignRight, Edge::Right},
                                   std::pair{AlignTop, Edge::Top}, std::pair{AlignBottom, Edge::Bottom}}) {
        const Edge e = edge;
        map.add(id, [&m, e] { align(m, e); }, needs(m, 2));
    }
    for (const auto &[id, size] : {std::pair{SameWidth, Size::Width}, std::pair{SameHeight, Size::Height},
                                   std::pair{SameSize, Size::Both}}) {
        const Size z = size;
        map.add(id, [&m, z] { sameSize(m, z); }, needs(m, 2));
    }
    map.add(CenterHorizontal, [&m] { centre(m, Axis::Horizontal); }, needs(m, 1));
    map.add(CenterVertical, [&m] { centre(m, Axis::Vertical); }, needs(m, 1));
    map.add(DistributeHorizontal, [&m] { distribute(m, Axis::Horizontal); }, needs(m, 2));
    map.add(DistributeVertical, [&m] { distribute(m, Axis::Vertical); }, needs(m, 2));
    // Flipping has its own test instead of a count, shared by both directions; the flag passed to
    // flip is true for horizontal.
    const CommandMap::Update flippable = [&m](CommandState &s) { s.enabled = TurnCommands::canFlip(m); };
    map.add(FlipHorizontal, [&m] { TurnCommands::flip(m, true); }, flippable);
    map.add(FlipVertical, [&m] { TurnCommands::flip(m, false); }, flippable);
}

void addLineFill(CommandMap &map, DesignViewModel &m, QWidget *owner)
{
    using namespace LineFillCommands;
    const CommandMap::Update selected = needs(m, 1);
    // No colour is passed along: the function takes it from the ribbon's colour control, which
    // galleryChosen fills before calling the same function.
    map.add(LineColor, [&m] { lineColorFromControl(m); }, selected);
    // The owner is captured as a plain pointer for the dialog, so the widget must still exist
    // whenever the command runs.
    map.add(LineColorDialog, [&m, owner] { lineColorDialog(m, owner); }, selected);
    map.add(NoLine, [&m] { noLine(m); }, [&m](CommandState &s) {
        s.enabled = selectedCount(m) > 0 && !m.backgroundLock();
        s.checked = allWithoutLine(m);
    });
    map.add(FillColor, [&m] { fillColorFromControl(m); }, selected);
    map.add(FillColorDialog, [&m, owner] { fillColorDialog(m, owner); }, selected);
    map.add(NoFill, [&m] { noFill(m); }, [&m](CommandState &s) {
        s.enabled = selectedCount(m) > 0 && !m.backgroundLock();
        // The mark asks anyWithoutFill, where NoLine asks allWithoutLine, so the two entries
        // cannot share one rule.
        s.checked = anyWithoutFill(m);
    });
    // State alone: a choice made in the line and fill galleries arrives through galleryChosen with
    // its value.
    for (int id : {LineColorGallery, FillColorGallery, LineStyleGallery, LineWidthGallery, RibbonLineFill})
        map.addUpdate(id, selected);
}

void addText(CommandMap &map, DesignViewModel &m, QWidget *owner)
{
    using namespace TextFormatCommands;
    const CommandMap::Update texts = [&m](CommandState &s) {
        // The mask has one bit per object type. Text is type 5, so its bit is 32; a text selected
        // with a rectangle, type 0, gives 33 and still enables the text commands.
        s.enabled = (m.state().SelectedTypeBits & (1 << ObjectType::Text)) && !m.backgroundLock();
    };
    map.add(FontColor, [&m] { fontColorFromControl(m); }, texts);
    map.add(FontColorDialog, [&m, owner] { fontColorDialog(m, owner); }, texts);
    map.add(FontColorReset, [&m] { resetFontColor(m); });
    map.add(FontFace, [&m] { FontComboCommands::fontFace(m); },
            [&m](CommandState &s) { FontComboCommands::updateFontFace(m, s); });
    map.add(FontSize, [&m] { FontComboCommands::fontSize(m); },
            [&m](CommandState &s) { FontComboCommands::updateFontSize(m, s); });
    for (const auto &[id, bit] : {std::pair{Bold, int(TextStyle::Bold)}, std::pair{Italic, int(TextStyle::Italic)},
                                  std::pair{Underline, int(TextStyle::Underline)}}) {
        const int b = bit;
        map.add(id, [&m, b] { toggleStyle(m, b); }, [&m, b](CommandState &s) {
            s.enabled = styleEnabled(m);
            s.checked = allHaveStyle(m, b);
        });
    }
    for (int id : {AlignTextLeft, AlignTextRight, AlignTextCenter, AlignTextSpread, VAlignTop, VAlignMiddle,
                   VAlignBottom, AlignNoChange, AlignFree}) {
        // The command id doubles as the argument that tells align and alignChecked which alignment
        // is meant, so a new alignment needs its id handled there as well as listed here. The loop
        // variable is an ordinary int and is captured directly.
        map.add(id, [&m, id] { TextFormatCommands::align(m, id); }, [&m, id](CommandState &s) {
            s.enabled = alignEnabled(m);
            s.checked = alignChecked(m, id);
        });
    }
    for (const auto &[id, unit] : {std::pair{FontUnitPixel, 96}, std::pair{FontUnitPoint, 72}}) {
        const int commandId = id, u = unit;
        map.add(commandId, [&m, u, commandId] { setFontSizeUnit(m, u, commandId); }, [&m, u](CommandState &s) {
            s.enabled = fontSizeUnitEnabled(m);
            // The design state stores the unit as its number, 96 for pixels or 72 for points, so
            // comparing it marks at most one of the two entries.
            s.checked = m.state().FontSizeUnit == u;
        });
    }
    map.add(SetDefaultFormat, [&m] { setDefaultFormat(m); }, [&m](CommandState &s) { s.enabled = selectedCount(m) > 0; });
}

} // namespace

// The model is kept by reference in the stored lambdas, so it must live as long as the map is
// used.
void add(CommandMap &map, DesignViewModel &model, QWidget *owner)
{
    addEdit(map, model);
    addArrange(map, model);
    addLineFill(map, model, owner);
    addText(map, model, owner);
}

// Returns true when the choice is dealt with here, and false to leave it to the item's own
// command. Colours are handled first, then line style and width.
bool galleryChosen(DesignViewModel &model, int galleryId, int itemId)
{
    // A colour gallery's choice goes to its ribbon colour control, then the control's
    // command applies it to the selection.
    if (galleryId == LineColorGallery || galleryId == FillColorGallery || galleryId == FontColor) {
        FrameServices *frame = model.frame();
        // Without a frame there is no ribbon control to hold the colour, so the choice is passed
        // back.
        if (!frame)
            return false;
        // In these galleries the item id is the colour itself, with red in the lowest byte: 255 is
        // pure red and 65280 pure green.
        const COLORREF colour = COLORREF(itemId);
        if (galleryId == LineColorGallery) {
            // The control must be set before the command function runs, since that function reads
            // the colour from it; in the other order the previous colour would be applied. The
            // fill and font branches keep the same order.
            frame->setLineColor(colour);
            LineFillCommands::lineColorFromControl(model);
        } else if (galleryId == FillColorGallery) {
            frame->setFillColor(colour);
            LineFillCommands::fillColorFromControl(model);
        } else {
            frame->setFontColor(colour);
            TextFormatCommands::fontColorFromControl(model);
        }
        return true;
    }
    // With nothing selected or a background being edited, a line style or width choice changes
    // nothing but still counts as handled, so its item id is not then run as a command. Other
    // galleries are passed back.
    if (model.backgroundLock() || model.state().SelectionList.empty())
        return galleryId == LineStyleGallery || galleryId == LineWidthGallery;
    if (galleryId == LineStyleGallery) {
        LineFillCommands::setLineStyle(model, itemId);
        return true;
    }
    if (galleryId == LineWidthGallery) {
        LineFillCommands::setLineWidth(model, itemId);
        return true;
    }
    return false;
}

} // namespace EditCommandMap
