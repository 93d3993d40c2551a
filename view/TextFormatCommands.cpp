/*
 * Applies text formatting commands to the selected objects of a design, answers whether those
 * commands are enabled or checked, and copies the primary object's look into the defaults. Colour,
 * style and alignment edits share one order: open an undo step, record each object, then change
 * it, and drop a step that turns out to be empty. Text is reached through a single cast, so other
 * kinds of object keep their format. The queries read the same selection and change nothing.
 */
#include "TextFormatCommands.h"

#include "DesignViewModel.h"
#include "EditCommandIds.h"
#include "EditSupport.h"
#include "FrameServices.h"

#include "document/CGBar.h"
#include "document/CGTxt.h"
#include "document/CWObj.h"

#include "foundation/controls/ColorDialogService.h"

#include <optional>

namespace TextFormatCommands {

using namespace EditCommandIds;

namespace {

constexpr COLORREF White = 0xFFFFFF;
constexpr COLORREF Black = 0;

// Null for a null object, and for one whose element is missing or not a text, so callers need just
// one test.
CGTxt *textOf(CWObj *obj)
{
    return obj ? dynamic_cast<CGTxt *>(obj->element()) : nullptr;
}

// One step under code; each selected text is recorded and changed. A step with no
// text in it is dropped again.
template<typename Change>
bool changeTexts(DesignViewModel &model, int code, Change apply)
{
    EditSupport::openStep(model, code);
    bool any = false;
    for (CWObj *obj : EditSupport::selection(model))
        if (CGTxt *t = textOf(obj)) {
            // Recording comes before the change, because undo needs the old state.
            EditSupport::record(model, code, obj);
            apply(*t);
            any = true;
        }
    if (!any)
        EditSupport::dropStep(model);
    return any;
}

// One command's effect on the alignment byte: the low nibble is horizontal, the high nibble
// vertical.
struct AlignmentChange {
    int id;
    int mask;  // the part of the byte the command sets
    int value;
};
// Free fills both nibbles with 0x34. A later AlignTextLeft clears only the low one, giving 0x30,
// so free stays checked.
constexpr AlignmentChange AlignmentChanges[] = {
    {AlignTextLeft, 0x0F, 0x00},  {AlignTextRight, 0x0F, 0x02}, {AlignTextCenter, 0x0F, 0x01},
    {AlignTextSpread, 0x0F, 0x03}, {VAlignTop, 0xF0, 0x00},     {VAlignMiddle, 0xF0, 0x10},
    {VAlignBottom, 0xF0, 0x20},   {AlignFree, 0xFF, 0x34},
};
// The check marks: a command is checked when the shared byte has its value in its
// nibble; the free value's check looks at vertical 3.
constexpr AlignmentChange AlignmentChecks[] = {
    {AlignTextLeft, 0x0F, 0x00},  {AlignTextRight, 0x0F, 0x02}, {AlignTextCenter, 0x0F, 0x01},
    {AlignTextSpread, 0x0F, 0x03}, {VAlignTop, 0xF0, 0x00},     {VAlignMiddle, 0xF0, 0x10},
    {VAlignBottom, 0xF0, 0x20},   {AlignFree, 0xF0, 0x30},
};

// Null when the table has no row for the id; align and alignChecked both rely on that.
template<std::size_t N>
const AlignmentChange *find(const AlignmentChange (&table)[N], int id)
{
    for (const AlignmentChange &c : table)
        if (c.id == id)
            return &c;
    return nullptr;
}

} // namespace

void fontColorFromControl(DesignViewModel &model)
{
    if (!model.frame())
        return;
    const COLORREF color = model.frame()->fontColor();
    EditSupport::openStep(model, UndoTypeCode::Color);
    for (CWObj *obj : EditSupport::selection(model))
        if (CGTxt *t = textOf(obj)) {
            EditSupport::record(model, UndoTypeCode::Color, obj);
            t->textColor = color;
        }
    if (model.state().SelectionList.empty()) {
        EditSupport::dropStep(model);
        return;
    }
    EditSupport::changed(model);
}

void fontColorDialog(DesignViewModel &model, QWidget *owner)
{
    if (!model.frame())
        return;
    // With no colour chosen the command ends before a step is opened.
    const std::optional<COLORREF> chosen = ColorDialogs::choose(owner, model.frame()->fontColor());
    if (!chosen)
        return;
    EditSupport::openStep(model, UndoTypeCode::Color);
    for (CWObj *obj : EditSupport::selection(model)) {
        // Recorded ahead of the text test, so objects without text enter this step too, unlike in
        // changeTexts.
        EditSupport::record(model, UndoTypeCode::Color, obj);
        if (CGTxt *t = textOf(obj))
            t->textColor = *chosen;
    }
    // The control takes the new colour even when nothing is selected.
    model.frame()->setFontColor(*chosen);
    model.fullRedraw();
    if (model.state().SelectionList.empty())
        EditSupport::dropStep(model);
    else
        model.SetModifiedFlag();
}

// Touches only the frame's colour control; selected texts keep their colour.
void resetFontColor(DesignViewModel &model)
{
    if (FrameServices *frame = model.frame()) {
        // White first: the controls repaint even when they already held black.
        frame->setFontColor(White);
        frame->setFontColor(Black);
    }
    model.fullRedraw();
}

void toggleStyle(DesignViewModel &model, int bit)
{
    // XOR flips the bit in each text separately, so a mixed selection stays mixed: with bit 2,
    // styles 3 and 1 become 1 and 3.
    changeTexts(model, UndoTypeCode::TextStyle, [bit](CGTxt &t) { t.styleBits ^= std::uint8_t(bit); });
    EditSupport::changed(model);
}

bool styleEnabled(const DesignViewModel &model)
{
    return textOf(EditSupport::primary(model)) != nullptr && !model.backgroundLock();
}

bool allHaveStyle(const DesignViewModel &model, int bit)
{
    bool any = false;
    for (CWObj *obj : model.state().SelectionList)
        if (const CGTxt *t = textOf(obj)) {
            if (!(t->styleBits & bit))
                return false;
            any = true;
        }
    // False without a selected text, where the loop has found nothing to refuse.
    return any;
}

void align(DesignViewModel &model, int commandId)
{
    if (const AlignmentChange *c = find(AlignmentChanges, commandId)) {
        // Bits outside the mask survive: 0x21 with AlignTextRight becomes 0x20 | 0x02 = 0x22.
        changeTexts(model, UndoTypeCode::TextAlign, [c](CGTxt &t) {
            t.alignment = std::uint8_t((t.alignment & ~c->mask) | c->value);
        });
    }
    // "No change" changes nothing but still counts as an edit.
    EditSupport::changed(model);
}

bool alignEnabled(const DesignViewModel &model)
{
    // One text anywhere in the selection is enough, while styleEnabled needs the primary object to
    // be one.
    return (model.state().SelectedTypeBits & (1 << ObjectType::Text)) && !model.backgroundLock();
}

bool alignChecked(const DesignViewModel &model, int commandId)
{
    const AlignmentChange *c = find(AlignmentChecks, commandId);
    if (!c)
        return false;
    std::optional<int> shared;
    for (CWObj *obj : model.state().SelectionList)
        if (const CGTxt *t = textOf(obj)) {
            // Whole bytes are compared, so 0x01 and 0x11 leave even AlignTextCenter unchecked.
            if (shared && *shared != t->alignment)
                return false;
            shared = t->alignment;
        }
    return shared && (*shared & c->mask) == c->value;
}

void setFontSizeUnit(DesignViewModel &model, int unit, int commandId)
{
    // The unit is model state rather than a property of each text, so the selection plays no part.
    model.state().FontSizeUnit = unit;
    model.SetModifiedFlag();
    if (model.frame())
        model.frame()->updateTabForId(commandId);
    model.fullRedraw();
}

bool fontSizeUnitEnabled(const DesignViewModel &model)
{
    const CWObj *primary = EditSupport::primary(model);
    return !primary || primary->objectType() == ObjectType::Text;
}

void setDefaultFormat(DesignViewModel &model)
{
    const CWObj *primary = EditSupport::primary(model);
    if (!primary || !primary->element())
        return;
    const CGBase &e = *primary->element();
    DefaultFormat &d = model.defaults;
    d.lineStyle = e.lineStyle;
    d.drawing.lineWidth = e.lineWidth;
    d.drawing.lineColor = e.lineColor;
    d.fill = e.fill;
    d.drawing.fillColor = e.fillColor;
    d.drawing.fillTransparency = e.fillTransparency;
    if (const auto *t = dynamic_cast<const CGTxt *>(&e)) {
        d.text.fontSize = t->fontSize;
        d.text.styleBits = t->styleBits;
        d.text.textColor = t->textColor;
        d.text.faceName = t->faceName;
        // Only the low four option bits are kept: 0x35 gives 5.
        d.textOption = int(t->textOptions & 0xF);
    } else if (const auto *b = dynamic_cast<const CGBar *>(&e)) {
        // Stored in place as 0 or 2, not as 0 or 1.
        d.barcodeOption = int(b->flags & 0x2);
    }
}

} // namespace TextFormatCommands
