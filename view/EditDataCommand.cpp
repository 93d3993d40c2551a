/*
 * Takes the content of the primary object into a DataEntry, lets the caller's runner edit it, and
 * writes the result back to the element and on to its bound field. The undo step is saved before
 * the runner is called, so it holds the content as it was. On cancel the element is not written.
 */
#include "EditDataCommand.h"

#include "DesignViewModel.h"
#include "FieldValueStep.h"

#include "document/CGBar.h"
#include "document/CGTxt.h"
#include "document/CWObj.h"
#include "document/DesignState.h"
#include "document/barcode/BarcodeTypeTable.h"
#include "document/designfile/DesignSelection.h"
#include "document/editing/CUndo.h"

void EditDataCommand::run(DesignViewModel &model, const Runner &runEntry)
{
    DesignState &state = model.state();
    CWObj *obj = DesignSelection::GetPrimarySelection(state);
    if (!obj || !obj->element())
        return;
    CUndo &undo = model.undo();
    const std::vector<CWObj *> selection = state.SelectionList;
    DataEntry entry;
    bool recorded = false;
    // objectType() decides the cast, so at most one of text and bar is set.
    auto *text = obj->objectType() == ObjectType::Text ? static_cast<CGTxt *>(obj->element()) : nullptr;
    auto *bar = obj->objectType() == ObjectType::Barcode ? static_cast<CGBar *>(obj->element()) : nullptr;
    const bool maxiCode = bar && BarcodeTypeTable::typeOfTag(bar->typeTag) == BarcodeType::MaxiCode;
    if (text) {
        recorded = undo.SaveUndo(1, UndoTypeCode::TextContent, obj, &selection) != 0;
        entry.text = text->text;
    } else if (bar) {
        recorded = undo.SaveUndo(1, UndoTypeCode::BarcodeContent, obj, &selection) != 0;
        entry.text = bar->data;
        if (maxiCode)
            entry.zipCode = bar->postalCode;
    }
    entry.zipEnabled = maxiCode;

    if (runEntry(entry)) {
        if (text) {
            text->text = entry.text;
        } else if (bar) {
            bar->setData(entry.text);
            if (maxiCode)
                bar->setPostalCode(entry.zipCode);
        }
        if (text || bar)
            FieldValueStep::apply(state, model.currentSide(), obj->boundFieldId(), entry.text, obj);
    } else if (recorded && !undo.grouping()) {
        // Runs only when SaveUndo above reported a step; without that test a cancel could remove
        // the step of an earlier edit.
        undo.DropNewestStep();
    }
    model.SetModifiedFlag();
    model.fullRedraw();
}
