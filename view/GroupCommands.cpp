/*
 * Gives the selected objects a common group number, or takes it away. Numbers come from one
 * counter kept in the design state: grouping raises it by one, and ungrouping lowers it again when
 * the freed number was the highest and no live object holds it.
 */
#include "GroupCommands.h"

#include "DesignViewModel.h"
#include "EditSupport.h"

#include "document/CGBase.h"
#include "document/CWObj.h"
#include "document/designfile/DesignSelection.h"

namespace GroupCommands {

namespace {

// Deleted objects do not count, even where they still carry the number.
bool numberInUse(const DesignState &st, int number)
{
    const auto carries = [number](const CardObjectList &list) {
        for (const auto &obj : list)
            if (obj && !obj->isDeleted() && obj->element() && obj->element()->group == number)
                return true;
        return false;
    };
    for (const auto &side : st.LayerObjectLists)
        for (const CardObjectList &list : side)
            if (carries(list))
                return true;
    return false;
}

} // namespace

void group(DesignViewModel &model)
{
    DesignState &st = model.state();
    if (st.SelectionList.empty())
        return;
    const int number = ++st.MaxGroupNumber;
    for (CWObj *obj : st.SelectionList)
        if (obj->element())
            obj->element()->group = number;
    model.SetModifiedFlag();
}

void ungroup(DesignViewModel &model)
{
    DesignState &st = model.state();
    if (st.SelectionList.empty())
        return;
    // A copy, because RemoveFromSelection changes the list that the loop would otherwise walk.
    const std::vector<CWObj *> selection = EditSupport::selection(model);
    CWObj *head = selection.front();
    // The head's number stands for the whole selection; 0 means ungrouped and is not given back.
    const int number = head->element() ? head->element()->group : 0;
    for (CWObj *obj : selection) {
        if (obj->element())
            obj->element()->group = 0;
        if (obj != head)
            DesignSelection::RemoveFromSelection(st, obj);
    }
    // A member deselected before the ungroup still carries the number: issuing it again
    // would join the next group to it.
    if (number != 0 && number == st.MaxGroupNumber && !numberInUse(st, number))
        --st.MaxGroupNumber;
    model.SetModifiedFlag();
    model.fullRedraw();
}

} // namespace GroupCommands
