/*
 * Applies the frame's face and size boxes to the selection and keeps the boxes in step with it.
 * Both boxes serve texts and barcodes; for a barcode the face box holds a type name instead of a
 * font. While the draw tool is set to a text or barcode kind, fontFace and fontSize leave the
 * selection alone, and updateFontFace fits the list and name to that kind. When a box shows the
 * selection's value, it is not rewritten while it has the focus, so typing is not overwritten.
 */
#include "FontComboCommands.h"

#include "DesignViewModel.h"
#include "EditSupport.h"
#include "FrameServices.h"

#include "document/CGBar.h"
#include "document/CGTxt.h"
#include "document/CWObj.h"
#include "document/barcode/BarcodeListing.h"

namespace FontComboCommands {

namespace {

// The draw tool's kinds that read the combos themselves.
constexpr int DrawText = 5, DrawLinear = 6, DrawMatrix = 7;
// Each object type has one bit in SelectedTypeBits: equality with a bit means only that type is
// selected, a bitwise test means it is among the selected ones.
constexpr int TextBit = 1 << ObjectType::Text, BarcodeBit = 1 << ObjectType::Barcode;
constexpr int FitFontMode = 4;
constexpr std::uint32_t FitToFrameWidth = 0x2;

// The draw tool's kind when it is about to draw a text or a barcode; 0 otherwise.
int drawKind(const DesignViewModel &model)
{
    const int kind = model.activeShapeKind();
    return kind == DrawText || kind == DrawLinear || kind == DrawMatrix ? kind : 0;
}

int listKind(const DesignViewModel &model, int kind)
{
    // Kinds 5, 6 and 7 become lists 1, 2 and 3, the same numbers the selection gives below for
    // texts, linear and matrix barcodes. A mixed selection gives 0.
    if (kind)
        return kind - 4;
    const DesignState &st = model.state();
    if (st.SelectedTypeBits == TextBit)
        return 1;
    if (st.SelectedTypeBits == BarcodeBit)
        return st.SelectionBarcodeGroup == BarcodeListing::OneDimensional   ? 2
               : st.SelectionBarcodeGroup == BarcodeListing::TwoDimensional ? 3
                                                                            : 0;
    return 0;
}

// The name the draw tool's kind can use: a face for a text, a type of the right group
// for a barcode; anything else gives way to the kind's first choice.
QString fitForKind(const QString &name, int kind)
{
    const int wanted = kind == DrawText ? -1 : kind == DrawLinear ? BarcodeListing::OneDimensional
                                                                  : BarcodeListing::TwoDimensional;
    // With "Tahoma" in the box and DrawLinear active, the group does not match and the name of
    // Code39Ratio2 is returned. A "?" is turned down whatever its group.
    if (name != QStringLiteral("?") && BarcodeListing::groupOfName(name) == wanted)
        return name;
    if (kind == DrawText)
        return QStringLiteral("Tahoma");
    if (kind == DrawLinear)
        return BarcodeTypeTable::nameOf(BarcodeType::Code39Ratio2);
    return BarcodeTypeTable::nameOf(BarcodeType::Pdf417);
}

void finish(DesignViewModel &model)
{
    EditSupport::changed(model);
}

} // namespace

void fontFace(DesignViewModel &model)
{
    if (drawKind(model) || !model.frame())
        return;
    const QString name = model.frame()->fontFaceText();
    DesignState &st = model.state();
    if (name.isEmpty() || st.SelectionList.empty())
        return;
    // One step is opened before the walk, so a single undo covers all the objects recorded in it.
    if (st.SelectedTypeBits & TextBit)
        EditSupport::openStep(model, UndoTypeCode::Font38);
    else if (st.SelectedTypeBits & BarcodeBit)
        EditSupport::openStep(model, UndoTypeCode::BarcodeFormat47);
    // In a mixed selection the last selected object decides: with a barcode last, only barcodes
    // can change and the texts are left alone. The list was found non-empty above, so primary() is
    // not null here.
    const bool barcodePrimary = EditSupport::primary(model)->objectType() == ObjectType::Barcode;
    const int group = BarcodeListing::groupOfName(name);
    for (CWObj *obj : EditSupport::selection(model)) {
        if (auto *t = dynamic_cast<CGTxt *>(obj->element()); t && !barcodePrimary) {
            EditSupport::record(model, UndoTypeCode::Font38, obj);
            t->setFaceName(name);
        } else if (auto *b = dynamic_cast<CGBar *>(obj->element()); b && barcodePrimary) {
            EditSupport::record(model, UndoTypeCode::BarcodeFormat47, obj);
            // A type of the other group (or a font name) leaves the barcode as it is.
            if (group >= 0 && group == BarcodeListing::groupOfTag(b->typeTag))
                b->setType(GetBarcodeTagByName(name));
        }
    }
    finish(model);
}

void fontSize(DesignViewModel &model)
{
    if (drawKind(model) || !model.frame())
        return;
    DesignState &st = model.state();
    int size = model.frame()->comboFontSize();
    // A box without a usable size falls back to the selection's common size. If that is not
    // positive either, no step is opened and no size changes.
    if (size < 1)
        size = st.SelectionCommonSize;
    if (size > 0) {
        if (st.SelectedTypeBits & TextBit)
            EditSupport::openStep(model, UndoTypeCode::Font39);
        else if (st.SelectedTypeBits & BarcodeBit)
            EditSupport::openStep(model, UndoTypeCode::BarcodeFormat48);
        // Unlike fontFace, this changes texts and barcodes alike in a mixed selection.
        for (CWObj *obj : EditSupport::selection(model)) {
            if (auto *t = dynamic_cast<CGTxt *>(obj->element())) {
                EditSupport::record(model, UndoTypeCode::Font39, obj);
                t->fontSize = size;
            } else if (auto *b = dynamic_cast<CGBar *>(obj->element())) {
                EditSupport::record(model, UndoTypeCode::BarcodeFormat48, obj);
                b->size = size;
            }
        }
    }
    finish(model);
}

void updateFontFace(const DesignViewModel &model, CommandState &state)
{
    const DesignState &st = model.state();
    const int kind = drawKind(model);
    const bool textOrBarcode = (st.SelectedTypeBits & (TextBit | BarcodeBit)) != 0;
    // Set before the frame is looked up, so the enabled state is right without a frame too.
    state.enabled = (textOrBarcode || kind) && !model.backgroundLock();
    FrameServices *frame = model.frame();
    if (!frame)
        return;
    if (!textOrBarcode && !kind) {
        const QString &face = model.defaults.text.faceName;
        // Compared first, so the box is written only when the default face is not already there.
        if (frame->fontFaceText().compare(face, Qt::CaseInsensitive) != 0)
            frame->setFontFaceText(face);
        return;
    }
    QString shown;
    if (kind)
        shown = frame->fontFaceText();
    else if (frame->fontFaceFocused())
        return;
    else
        shown = st.SelectionCommonName;
    // A focused box has returned by now, so neither its list nor its text changes during typing,
    // unless a draw kind is active.
    frame->setFontListKind(listKind(model, kind));
    // Going from the text tool with "Arial" to DrawMatrix puts the Pdf417 name in the box.
    if (kind)
        shown = fitForKind(shown, kind);
    frame->setFontFaceText(shown);
}

void updateFontSize(const DesignViewModel &model, CommandState &state)
{
    const DesignState &st = model.state();
    const int kind = drawKind(model);
    const bool textOrBarcode = (st.SelectedTypeBits & (TextBit | BarcodeBit)) != 0;
    state.enabled = textOrBarcode && !model.backgroundLock();
    // A text that fits its font to the frame, or a linear barcode fitted to the frame
    // width, has no size of its own to show.
    bool fitted = false;
    for (CWObj *obj : st.SelectionList) {
        const auto *t = dynamic_cast<const CGTxt *>(obj->element());
        const auto *b = dynamic_cast<const CGBar *>(obj->element());
        // The low four bits are compared as one number, not as flags: 0x14 gives 4 and matches,
        // 0x15 gives 5 and does not.
        if ((t && int(t->textOptions & 0xF) == FitFontMode)
            || (b && BarcodeListing::groupOfTag(b->typeTag) == BarcodeListing::OneDimensional
                && (b->flags & FitToFrameWidth))) {
            fitted = true;
            // One fitted object settles it for the whole selection, so the loop can stop.
            state.enabled = kind != 0;
            break;
        }
    }
    FrameServices *frame = model.frame();
    if (!frame)
        return;
    if (kind) {
        frame->setFontSizeText(frame->comboFontSize());
    } else if (textOrBarcode || fitted) {
        if (!frame->fontSizeFocused())
            frame->setFontSizeText(st.SelectionCommonSize);
    } else if (frame->comboFontSize() != model.defaults.text.fontSize) {
        frame->setFontSizeText(model.defaults.text.fontSize);
    }
}

} // namespace FontComboCommands
