#include "PanelMove.h"

#include "CUndo.h"

#include "document/CGBase.h"
#include "document/CWObj.h"
#include "document/DesignState.h"

#include <algorithm>

namespace {

void setObjectPanel(CWObj &obj, int panel)
{
    CGBase *element = obj.element();
    // Only a picture is produced anew for its panel; the other elements keep the byte.
    if (obj.objectType() == ObjectType::Image)
        element->SetPanel(panel);
    else
        element->panel = std::uint8_t(panel);
}

} // namespace

void MoveObjectsToPanel(CUndo &undo, DesignState &state, int side, const std::vector<CWObj *> &objects, int panel)
{
    if (objects.empty() || side < 0 || side >= CardSide::Count)
        return;
    // Every object is recorded before any moves: the step notes where each stood
    // among the others, and undo puts them back in that order.
    undo.SaveUndo(1, UndoTypeCode::PanelMove, nullptr, &objects);
    for (CWObj *obj : objects) {
        if (obj->element())
            undo.SaveUndo(0, UndoTypeCode::PanelMove, obj, nullptr);
    }
    const int toLayer = CardLayer::forPanel(panel);
    auto &layers = state.LayerObjectLists[std::size_t(side)];
    for (CWObj *obj : objects) {
        if (!obj->element())
            continue;
        const int fromLayer = CardLayer::forPanel(obj->element()->GetPanel());
        if (fromLayer != toLayer) {
            CardObjectList &from = layers[std::size_t(fromLayer)];
            const auto it = std::find_if(from.begin(), from.end(), [obj](const auto &o) { return o.get() == obj; });
            // A background object is in no layer list and stays where it is.
            if (it != from.end()) {
                OwnedPtr<CWObj> moved = std::move(*it);
                from.erase(it);
                layers[std::size_t(toLayer)].push_back(std::move(moved));
            }
        }
        if (CWObj *twin = obj->twin(); twin && twin->element())
            twin->element()->panel = std::uint8_t(panel);
        setObjectPanel(*obj, panel);
    }
}
