/*
 * Keeps the selection list and everything derived from it in step. The last entry is the primary
 * selection, the others are secondary. Adding and removing both end in UpdateSelectionState, which
 * rebuilds the type bits, common name, common size, barcode group and handle looks from the whole
 * list. The list holds plain pointers, so an object has to leave it before it is destroyed.
 */
#include "DesignSelection.h"

#include "document/CGBar.h"
#include "document/CGTrack.h"
#include "document/CGTxt.h"
#include "document/CWObj.h"
#include "document/DesignState.h"
#include "document/barcode/BarcodeListing.h"
#include "document/barcode/BarcodeTypeTable.h"

#include <algorithm>

namespace {

constexpr int ShownHandles = 11;

// Only handles that already look primary or secondary change; other looks are kept. The look loop
// runs over all handles, the shown flag is set on the first 11 only.
void showHandles(CWObj &obj, int look)
{
    CGTrack &track = obj.track();
    for (int i = 0; i < CGTrack::HandleCount; ++i) {
        CGTrackBar &h = track.handle(i);
        if (h.look == HandleLook::Primary || h.look == HandleLook::Secondary)
            h.look = look;
    }
    track.setHandlesShown(true);
    for (int i = 0; i < ShownHandles; ++i)
        track.handle(i).shown = 1;
}

void hideHandles(CWObj &obj)
{
    CGTrack &track = obj.track();
    track.setHandlesShown(false);
    for (int i = 0; i < ShownHandles; ++i)
        track.handle(i).shown = 0;
}

QString barcodeName(const CGBar &bar)
{
    const BarcodeType type = BarcodeTypeTable::typeOfTag(bar.typeTag);
    return type == BarcodeType::None ? QString() : BarcodeTypeTable::nameOf(type);
}

// "?" means no name was merged yet, an empty name means they differ. A, A, B ends empty and stays
// so, whatever follows.
void mergeName(DesignState &state, const QString &name)
{
    if (state.SelectionCommonName == u"?")
        state.SelectionCommonName = name;
    else if (state.SelectionCommonName != name)
        state.SelectionCommonName.clear();
}

// Same scheme with numbers: -1 is not set yet, 0 is mixed. Sizes 8, 8, 10 give 0.
void mergeSize(DesignState &state, int size)
{
    if (state.SelectionCommonSize == -1)
        state.SelectionCommonSize = size;
    else if (state.SelectionCommonSize != size)
        state.SelectionCommonSize = 0;
}

} // namespace

namespace DesignSelection {

void AddToSelection(DesignState &state, CWObj *obj, bool primary)
{
    if (!obj)
        return;
    auto &list = state.SelectionList;
    // A primary object moves to the end even if already listed; a secondary one goes to the front,
    // or stays where it is, so adding the current primary as secondary does not demote it.
    if (primary) {
        list.erase(std::remove(list.begin(), list.end(), obj), list.end());
        list.push_back(obj);
    } else if (std::find(list.begin(), list.end(), obj) == list.end()) {
        // An object is never listed twice.
        list.insert(list.begin(), obj);
    }
    UpdateSelectionState(state);
}

void RemoveFromSelection(DesignState &state, CWObj *obj)
{
    if (!obj)
        return;
    auto &list = state.SelectionList;
    const auto it = std::find(list.begin(), list.end(), obj);
    if (it != list.end())
        list.erase(it);
    // Done even when the object was not in the list.
    hideHandles(*obj);
    UpdateSelectionState(state);
}

void ClearSelection(DesignState &state)
{
    while (!state.SelectionList.empty())
        RemoveFromSelection(state, state.SelectionList.back());
}

CWObj *GetPrimarySelection(const DesignState &state)
{
    return state.SelectionList.empty() ? nullptr : state.SelectionList.back();
}

void UpdateSelectionState(DesignState &state)
{
    state.SelectedTypeBits = 0;
    state.SelectionCommonName = QStringLiteral("?");
    state.SelectionCommonSize = -1;
    state.SelectionBarcodeGroup = -1;
    if (state.SelectionList.empty())
        return;

    CWObj &primary = *state.SelectionList.back();
    showHandles(primary, HandleLook::Primary);
    // One bit per object type: types 3 and 5 together give 8 + 32 = 40.
    state.SelectedTypeBits = 1 << primary.objectType();
    if (const auto *txt = dynamic_cast<const CGTxt *>(primary.element())) {
        state.SelectionCommonName = txt->faceName;
        state.SelectionCommonSize = txt->fontSize;
    } else if (const auto *bar = dynamic_cast<const CGBar *>(primary.element())) {
        state.SelectionCommonName = barcodeName(*bar);
        state.SelectionCommonSize = bar->size;
        state.SelectionBarcodeGroup = BarcodeListing::groupOfName(state.SelectionCommonName);
    }

    // Starts after the primary. Objects that are neither text nor barcode leave name and size
    // alone, so an image as primary with one text takes the text's values.
    for (auto it = state.SelectionList.rbegin() + 1; it != state.SelectionList.rend(); ++it) {
        CWObj &obj = **it;
        showHandles(obj, HandleLook::Secondary);
        state.SelectedTypeBits |= 1 << obj.objectType();
        if (const auto *txt = dynamic_cast<const CGTxt *>(obj.element())) {
            mergeName(state, txt->faceName);
            mergeSize(state, txt->fontSize);
            state.SelectionBarcodeGroup = -1;
        } else if (const auto *bar = dynamic_cast<const CGBar *>(obj.element())) {
            const QString name = barcodeName(*bar);
            mergeName(state, name);
            mergeSize(state, bar->size);
            // The group comes from the primary; once it is -1 no later barcode brings it back.
            if (state.SelectionBarcodeGroup != -1 && BarcodeListing::groupOfName(name) != state.SelectionBarcodeGroup)
                state.SelectionBarcodeGroup = -1;
        }
    }
}

} // namespace DesignSelection
