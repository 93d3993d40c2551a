/*
 * Looks up and edits the fields a DesignState owns, matching them by id and skipping null entries.
 * Adding, removing and clearing leave MaxFieldId as it was; only recomputeMaxFieldId sets it, by
 * scanning the list.
 */
#include "FieldList.h"

#include "CGFld.h"
#include "CWObj.h"
#include "DesignState.h"

#include <algorithm>

namespace FieldList {

CGFld *find(const DesignState &state, std::int32_t id)
{
    // A negative id never matches, even if an entry in the list carries one.
    if (id < 0)
        return nullptr;
    for (const OwnedPtr<CGFld> &f : state.FieldList) {
        if (f && f->id == id)
            return f.get();
    }
    return nullptr;
}

void add(DesignState &state, OwnedPtr<CGFld> field)
{
    if (field)
        state.FieldList.push_back(std::move(field));
}

void RemoveFromList(DesignState &state, const CGFld &field)
{
    const std::int32_t id = field.id; // the field may be the entry destroyed below
    auto &list = state.FieldList;
    // Matches by id, not address, so a field outside the list removes the entry that shares its
    // id.
    const auto it = std::find_if(list.begin(), list.end(), [&](const OwnedPtr<CGFld> &f) { return f && f->id == id; });
    if (it != list.end())
        list.erase(it);
}

void DeleteAllFields(DesignState &state)
{
    state.FieldList.clear();
}

std::vector<OwnedPtr<CGFld>> ClearFieldList(DesignState &state)
{
    for (OwnedPtr<CGFld> &f : state.FieldList) {
        if (f)
            f->setValue(QString());
    }
    // Swapping with an empty vector moves ownership in list order and leaves no entry behind.
    std::vector<OwnedPtr<CGFld>> taken;
    taken.swap(state.FieldList);
    return taken;
}

void recomputeMaxFieldId(DesignState &state)
{
    int highest = -1;
    for (const OwnedPtr<CGFld> &f : state.FieldList) {
        if (f)
            highest = std::max(highest, int(f->id));
    }
    state.MaxFieldId = highest;
}

int GetFieldUsage(const DesignState &state, std::int32_t id)
{
    // Without this, every object whose bound id is -1 would count as a use.
    if (id == -1)
        return 0;
    int usage = 0;
    for (const auto &side : state.LayerObjectLists) {
        for (const CardObjectList &list : side) {
            for (const OwnedPtr<CWObj> &obj : list) {
                if (obj && obj->boundFieldId() == id)
                    usage |= obj->fieldUsageBit();
            }
        }
    }
    return usage;
}

} // namespace FieldList
