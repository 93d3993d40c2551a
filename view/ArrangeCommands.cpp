/*
 * Moves and resizes the selected objects of a design view, with each operation wrapped in one undo
 * step. An operation first checks that it has something to work on, then opens the step, records
 * each object before altering it, reports the new geometry per object and finally tells the model
 * once that it changed. Aligning and sizing share a loop that measures against the primary object,
 * while centring and distributing work out positions from the extent of the whole selection.
 * Distributing also rewrites the selection order held in the design state.
 */
#include "ArrangeCommands.h"

#include "DesignViewModel.h"
#include "EditSupport.h"

#include "document/CGBase.h"
#include "document/CWObj.h"
#include "document/designfile/DesignSelection.h"

#include <algorithm>
#include <climits>

namespace ArrangeCommands {

namespace {

// Every selected object recorded (the anchor too) before fn changes the others.
template<typename Change>
void eachButAnchor(DesignViewModel &model, int code, Change change)
{
    // Without a primary object that has an element there is nothing to copy from, so the function
    // leaves before an empty undo step is opened.
    CWObj *anchor = EditSupport::primary(model);
    if (!anchor || !anchor->element())
        return;
    EditSupport::openStep(model, code);
    // A live reference, not a copy. It stays constant through the loop because the anchor itself
    // is skipped.
    const CGBase &a = *anchor->element();
    for (CWObj *obj : EditSupport::selection(model)) {
        // Has to precede the change, so that the step holds the old geometry. Objects without an
        // element are recorded too, then skipped.
        EditSupport::record(model, code, obj);
        if (obj == anchor || !obj->element())
            continue;
        change(*obj->element(), a);
        EditSupport::geometryChanged(*obj);
    }
    EditSupport::changed(model);
}

// Position along the axis, and extent.
int pos(const CGBase &e, Axis axis)
{
    return axis == Axis::Horizontal ? e.x : e.y;
}
int extent(const CGBase &e, Axis axis)
{
    return axis == Axis::Horizontal ? e.width : e.height;
}

void setBoundsAt(CWObj &obj, Axis axis, int at)
{
    // SetBounds takes edges, not a size, so the far edge is passed as start plus extent to keep
    // the object's size. The element must not be null.
    CGBase &e = *obj.element();
    if (axis == Axis::Horizontal)
        e.SetBounds(at, e.y, at + e.width, e.y + e.height, true);
    else
        e.SetBounds(e.x, at, e.x + e.width, at + e.height, true);
    EditSupport::geometryChanged(obj);
}

// Objects taken in order, each placed before the first placed one that starts after
// it (or, with laterFirst, at or after it): ascending by start.
std::vector<CWObj *> rankedByStart(const std::vector<CWObj *> &objects, Axis axis, bool laterFirst)
{
    // Ties depend on laterFirst: A and B, both starting at 10, come out as A, B when it is false
    // and as B, A when it is true. Every object needs an element.
    std::vector<CWObj *> ranked;
    for (CWObj *obj : objects) {
        const int p = pos(*obj->element(), axis);
        const auto at = std::find_if(ranked.begin(), ranked.end(), [&](CWObj *placed) {
            const int q = pos(*placed->element(), axis);
            return laterFirst ? q >= p : q > p;
        });
        ranked.insert(at, obj);
    }
    return ranked;
}

} // namespace

void align(DesignViewModel &model, Edge edge)
{
    // Right and bottom line up the far edges: with an anchor at 100 of width 50, an object 20 wide
    // goes to 130, so both end at 150.
    eachButAnchor(model, UndoTypeCode::Move, [edge](CGBase &e, const CGBase &a) {
        switch (edge) {
        case Edge::Left: e.x = a.x; break;
        case Edge::Right: e.x = a.x + a.width - e.width; break;
        case Edge::Top: e.y = a.y; break;
        case Edge::Bottom: e.y = a.y + a.height - e.height; break;
        }
    });
}

void sameSize(DesignViewModel &model, Size size)
{
    // Both passes the two tests, so it copies width and height. Positions stay as they are.
    eachButAnchor(model, UndoTypeCode::Resize, [size](CGBase &e, const CGBase &a) {
        if (size != Size::Height)
            e.width = a.width;
        if (size != Size::Width)
            e.height = a.height;
    });
}

void centre(DesignViewModel &model, Axis axis)
{
    const std::vector<CWObj *> selection = EditSupport::selection(model);
    if (selection.empty())
        return;
    // The starting values are inverted, so low stays above high when no selected object has an
    // element, and the function then leaves without a step.
    int low = INT_MAX, high = INT_MIN;
    for (CWObj *obj : selection) {
        if (!obj->element())
            continue;
        low = std::min(low, pos(*obj->element(), axis));
        high = std::max(high, pos(*obj->element(), axis) + extent(*obj->element(), axis));
    }
    if (low > high)
        return;
    const QSize card = model.cardSize();
    const int cardLength = axis == Axis::Horizontal ? card.width() : card.height();
    // One shift for the whole block keeps the distances inside it. On a card 1012 long, a block
    // from 100 to 300 gives 406 - 100 = 306 and so starts at 406. The shift rounds down, also when
    // the block is longer than the card and the difference is negative.
    const int delta = ((cardLength - (high - low)) >> 1) - low;
    EditSupport::openStep(model, UndoTypeCode::Move);
    for (CWObj *obj : selection) {
        EditSupport::record(model, UndoTypeCode::Move, obj);
        if (obj->element())
            setBoundsAt(*obj, axis, pos(*obj->element(), axis) + delta);
    }
    EditSupport::changed(model);
}

void distribute(DesignViewModel &model, Axis axis)
{
    DesignState &st = model.state();
    const std::vector<CWObj *> objects = EditSupport::selection(model);
    // The gap is divided by the count less one, and ranking dereferences every element, so both
    // conditions must hold before going on.
    if (objects.size() < 2 || std::any_of(objects.begin(), objects.end(), [](CWObj *o) { return !o->element(); }))
        return;
    // The selection itself is re-ordered by position: the object that starts last
    // becomes the primary selection.
    st.SelectionList = rankedByStart(objects, axis, true);
    DesignSelection::UpdateSelectionState(st);
    EditSupport::openStep(model, UndoTypeCode::Move);
    for (CWObj *obj : st.SelectionList)
        EditSupport::record(model, UndoTypeCode::Move, obj);

    // Single precision, as the gaps have always been worked out.
    const std::vector<CWObj *> ranked = rankedByStart(st.SelectionList, axis, false);
    int least = INT_MAX, greatest = INT_MIN;
    float total = 0;
    for (CWObj *obj : ranked) {
        const CGBase &e = *obj->element();
        least = std::min(least, pos(e, axis));
        greatest = std::max(greatest, pos(e, axis) + extent(e, axis));
        total += float(extent(e, axis));
    }
    // Extents of 20, 30 and 10 spread over 0 to 100 leave (100 - 60) / 2 = 20, which puts the
    // objects at 0, 40 and 90. The gap is negative when the extents add up to more than the span,
    // and the objects then overlap evenly.
    const float gap = (float(greatest - least) - total) / float(ranked.size() - 1);
    float filled = float(extent(*ranked.front()->element(), axis));
    for (std::size_t i = 1; i < ranked.size(); ++i) {
        const int at = int(gap + filled) + least;
        setBoundsAt(*ranked[i], axis, at);
        // The running sum keeps its fraction and only the position is truncated, so rounding does
        // not build up: three extents of 20 with a gap of 12.5 land at 0, 32 and 65.
        filled = float(extent(*ranked[i]->element(), axis)) + gap + filled;
    }
    EditSupport::changed(model);
}

} // namespace ArrangeCommands
