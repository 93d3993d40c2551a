/*
 * Stores the content in the field first, because the other objects are then refreshed from the
 * field and not from the argument; the undo step and the redraw are left to the caller.
 */
#include "FieldValueStep.h"

#include "document/CGBase.h"
#include "document/CGFld.h"
#include "document/CWObj.h"
#include "document/DesignState.h"
#include "document/FieldList.h"

void FieldValueStep::apply(DesignState &state, int side, int fieldId, const QString &content, const CWObj *source)
{
    CGFld *field = FieldList::find(state, fieldId);
    if (!field || side < 0 || side >= CardSide::Count)
        return;
    field->setValue(content);
    // Objects on other layers or the other sides are not refreshed.
    for (const auto &obj : state.LayerObjectLists[std::size_t(side)][CardLayer::ColourAndBlack]) {
        const int type = obj->objectType();
        if (obj.get() == source || obj->isDeleted() || (type != ObjectType::Text && type != ObjectType::Barcode)
            || obj->boundFieldId() != fieldId)
            continue;
        obj->element()->UpdateFromField(state);
    }
}
