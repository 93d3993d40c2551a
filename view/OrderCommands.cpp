/*
 * Rearranges the selected objects inside the layer lists, where the head is drawn first and the
 * tail ends up in front. Each command first calls begin, which refuses or saves the undo step,
 * then edits plain pointer copies of the lists, and finish moves the owned objects into that order
 * and reports the change. Backward reuses the forward walk on reversed copies. The two canMove
 * queries do their own check and change nothing.
 */
#include "OrderCommands.h"

#include "DesignViewModel.h"
#include "EditSupport.h"

#include "document/CGBase.h"
#include "document/CWObj.h"
#include "document/editing/CUndo.h"

#include <algorithm>
#include <array>

namespace OrderCommands {

namespace {

using Order = std::vector<CWObj *>;

enum class Toward { Back, Front };

// The copies hold bare pointers while the layer lists keep ownership, so an order can be shuffled
// freely before applyOrder touches the real lists.
std::array<Order, CardLayer::Count> currentOrder(DesignViewModel &model)
{
    std::array<Order, CardLayer::Count> orders;
    for (int l = 0; l < CardLayer::Count; ++l)
        for (const auto &obj : EditSupport::layerList(model, l))
            orders[std::size_t(l)].push_back(obj.get());
    return orders;
}

// Puts the layer lists in the given order (the same objects, rearranged).
void applyOrder(DesignViewModel &model, const std::array<Order, CardLayer::Count> &orders)
{
    for (int l = 0; l < CardLayer::Count; ++l) {
        CardObjectList &list = EditSupport::layerList(model, l);
        CardObjectList arranged;
        for (CWObj *want : orders[std::size_t(l)]) {
            // The result is dereferenced unchecked, so each order must hold exactly the objects of
            // its own list. An object left out of the order would be lost when the list is
            // replaced below.
            auto it = std::find_if(list.begin(), list.end(), [want](const auto &o) { return o.get() == want; });
            arranged.push_back(std::move(*it));
        }
        list = std::move(arranged);
    }
}

// A selected object is at the very end of a list on that side: nothing may move.
bool blocked(DesignViewModel &model, Toward toward)
{
    // One selected object at the end of its list stops the whole command, even if selected objects
    // in other layers still have room.
    for (int l = 0; l < CardLayer::Count; ++l) {
        const CardObjectList &list = EditSupport::layerList(model, l);
        if (list.empty())
            continue;
        const CWObj *end = toward == Toward::Back ? list.front().get() : list.back().get();
        if (EditSupport::isSelected(model, end))
            return true;
    }
    return false;
}

// Saves the undo step while the lists still have their old order, so it must run before finish. On
// false nothing was saved and the caller must leave the lists alone.
bool begin(DesignViewModel &model, Toward toward)
{
    if (model.state().SelectionList.empty() || blocked(model, toward))
        return false;
    const std::vector<CWObj *> selection = EditSupport::selection(model);
    model.undo().SaveUndo(1, UndoTypeCode::LayerOrder, selection.front(), &selection);
    return true;
}

void finish(DesignViewModel &model, const std::array<Order, CardLayer::Count> &orders)
{
    applyOrder(model, orders);
    EditSupport::changed(model);
}

// The target index counts after the removal: moving 0 to 2 in A B C D gives B C A D. A target past
// the end is cut to the last place.
void moveTo(std::vector<CWObj *> &order, std::size_t from, std::size_t to)
{
    CWObj *obj = order[from];
    order.erase(order.begin() + std::ptrdiff_t(from));
    order.insert(order.begin() + std::ptrdiff_t(std::min(to, order.size())), obj);
}

// The forward walk on lists drawn head first. The first selected object found goes
// past the run of selected objects after it and the first unselected one; the run's
// length becomes the step every later object takes.
void stepForward(DesignViewModel &model, std::array<Order, CardLayer::Count> &orders, const Order &selection)
{
    int step = 1;
    bool first = true;
    for (CWObj *obj : selection) {
        for (Order &order : orders) {
            const auto it = std::find(order.begin(), order.end(), obj);
            if (it == order.end())
                continue;
            const std::size_t i = std::size_t(it - order.begin());
            if (first) {
                first = false;
                std::size_t j = i + 1;
                // With A and B selected in A B C D, A skips B, so step becomes 2 and A lands at
                // index 2: B C A D. B then also moves by 2, giving C A B D, and the pair has
                // passed C together.
                while (j < order.size() && EditSupport::isSelected(model, order[j])) {
                    ++step;
                    ++j;
                }
                if (j < order.size()) {
                    moveTo(order, i, j);
                } else if (i + 1 < order.size()) {
                    step = 1;
                    moveTo(order, i, i + 1);
                }
            } else {
                moveTo(order, i, i + std::size_t(step));
            }
            break;
        }
    }
}

} // namespace

void toBack(DesignViewModel &model)
{
    if (!begin(model, Toward::Back))
        return;
    auto orders = currentOrder(model);
    // Stable, so both groups keep their inner order: with B and D selected, A B C D becomes B D A
    // C.
    for (Order &order : orders)
        std::stable_partition(order.begin(), order.end(), [&model](CWObj *o) { return EditSupport::isSelected(model, o); });
    finish(model, orders);
}

void toFront(DesignViewModel &model)
{
    if (!begin(model, Toward::Front))
        return;
    auto orders = currentOrder(model);
    // The unselected objects go to the head, which leaves the selected ones last and therefore in
    // front.
    for (Order &order : orders)
        std::stable_partition(order.begin(), order.end(), [&model](CWObj *o) { return !EditSupport::isSelected(model, o); });
    finish(model, orders);
}

void forward(DesignViewModel &model)
{
    if (!begin(model, Toward::Front))
        return;
    auto orders = currentOrder(model);
    stepForward(model, orders, EditSupport::selection(model));
    finish(model, orders);
}

void backward(DesignViewModel &model)
{
    if (!begin(model, Toward::Back))
        return;
    // The mirror image: lists and selection read from their tails.
    auto orders = currentOrder(model);
    // With C and D selected in A B C D, the walk sees D C B A and makes B D C A; reversing again
    // gives A C D B.
    for (Order &order : orders)
        std::reverse(order.begin(), order.end());
    Order selection = EditSupport::selection(model);
    std::reverse(selection.begin(), selection.end());
    stepForward(model, orders, selection);
    for (Order &order : orders)
        std::reverse(order.begin(), order.end());
    finish(model, orders);
}

namespace {

// Answers for the whole selection: a single object at the end of its layer makes it false, as do
// an empty selection and a locked background.
bool noneAtEnd(const DesignViewModel &model, Toward toward)
{
    const auto &selection = model.state().SelectionList;
    if (selection.empty() || model.backgroundLock())
        return false;
    for (CWObj *obj : selection) {
        if (!obj->element())
            continue;
        const CardObjectList &list = EditSupport::layerList(model, CardLayer::forPanel(obj->element()->GetPanel()));
        const CWObj *end = nullptr;
        // Deleted objects can still sit in a list, so the end is the outermost object not deleted.
        const auto visible = [](const auto &o) { return o && !o->isDeleted(); };
        if (toward == Toward::Back) {
            const auto it = std::find_if(list.begin(), list.end(), visible);
            end = it == list.end() ? nullptr : it->get();
        } else {
            const auto it = std::find_if(list.rbegin(), list.rend(), visible);
            end = it == list.rend() ? nullptr : it->get();
        }
        if (end == obj)
            return false;
    }
    return true;
}

} // namespace

bool canMoveBack(const DesignViewModel &model)
{
    return noneAtEnd(model, Toward::Back);
}

bool canMoveFront(const DesignViewModel &model)
{
    return noneAtEnd(model, Toward::Front);
}

} // namespace OrderCommands
