#include "CUndo.h"

#include "EditingHost.h"

#include "document/CGImg.h"
#include "document/CGTrack.h"
#include "document/CWObj.h"
#include "document/CardObjectFactory.h"
#include "document/DesignState.h"

#include "foundation/ProgramLog.h"

#include <algorithm>

namespace {

struct Place {
    int side = -1;
    int layer = -1;
    int index = -1;
    bool found() const { return side >= 0; }
};

Place locate(const DesignState &design, const CWObj *obj)
{
    for (int s = 0; s < CardSide::Count; ++s) {
        for (int l = 0; l < CardLayer::Count; ++l) {
            const CardObjectList &list = design.LayerObjectLists[size_t(s)][size_t(l)];
            for (size_t i = 0; i < list.size(); ++i) {
                if (list[i].get() == obj)
                    return Place{s, l, int(i)};
            }
        }
    }
    return {};
}

// What loading a picture changes beside its bytes.
constexpr ObjPropMask PictureSizeAndScales{0, PropW2::PixelWidth | PropW2::PixelHeight | PropW2::ScaleX | PropW2::ScaleY, 0, 0};
constexpr ObjPropMask PictureName{0, PropW2::FileNameLength | PropW2::FileName, 0, 0};
constexpr ObjPropMask PictureZoomAndPlacement{0,
                                              PropW2::ZoomMethod | PropW2::ScaleX | PropW2::ScaleY | PropW2::ImageHAlign
                                                  | PropW2::ImageVAlign | PropW2::OffsetX | PropW2::OffsetY,
                                              0, 0};

// The object after obj in its layer list; null when it is the last or in no list.
CWObj *followerOf(const DesignState &design, const CWObj *obj)
{
    const Place at = locate(design, obj);
    if (!at.found())
        return nullptr;
    const CardObjectList &list = design.LayerObjectLists[size_t(at.side)][size_t(at.layer)];
    return size_t(at.index) + 1 < list.size() ? list[size_t(at.index) + 1].get() : nullptr;
}

bool isBackgroundImage(const CWObj *obj)
{
    auto *img = obj ? dynamic_cast<const CGImg *>(obj->element()) : nullptr;
    return img && img->background != 0;
}

int clampSide(int side)
{
    return side >= 0 && side < CardSide::Count ? side : 0;
}

} // namespace

CUndo::CUndo(DesignState *state, EditingHost *host)
    : m_design(state)
    , m_host(host)
{}

CUndo::~CUndo()
{
    // Steps first: they refer to the kept objects.
    m_undo.clear();
    m_redo.clear();
    m_kept.clear();
}

CUndo &CUndo::global()
{
    static CUndo instance;
    return instance;
}

DesignState &CUndo::state() const
{
    return m_design ? *m_design : DesignState::current();
}

int CUndo::SaveUndo(int newStep, int code, CWObj *obj, const std::vector<CWObj *> *selection, std::uint32_t value)
{
    if (!m_host) {
        Utils::WriteLog(u"CUndo::SaveUndo", u"No design view to record for (code %d).", code);
        return 0;
    }
    if (!UndoTypeCode::isValid(code))
        return 0;
    CUndoData *step = nullptr;
    if (newStep == 1 && !m_grouping) {
        m_undo.push_back(std::make_unique<CUndoData>(code, clampSide(m_host->currentSide())));
        step = m_undo.back().get();
        m_redo.clear();
        dropUnreferenced();
        m_state = UndoOnly;
    } else {
        if (m_undo.empty())
            return 0;
        step = m_undo.back().get();
    }

    if (code == UndoTypeCode::LayerOrder && step->code() == UndoTypeCode::LayerOrder && !step->hasSavedLayers()) {
        std::array<std::vector<CWObj *>, 3> lists;
        const auto &layers = state().LayerObjectLists[size_t(step->side())];
        for (size_t l = 0; l < lists.size(); ++l) {
            for (const auto &o : layers[l])
                lists[l].push_back(o.get());
        }
        step->setSavedLayers(std::move(lists));
    }
    if (code == UndoTypeCode::BackgroundColor && step->code() == UndoTypeCode::BackgroundColor
        && !step->hasSavedColor())
        step->setSavedColor(value);

    if (obj) {
        _tagUndoItem &item = step->itemFor(obj);
        // Where a panel move takes the object from: undo puts it back there.
        if (code == UndoTypeCode::PanelMove && step->code() == UndoTypeCode::PanelMove && !item.object)
            item.listFollower = followerOf(state(), obj);
        step->SaveItem(item, obj, code, *m_host);
        // The removed background image goes to the step, not to the view to destroy.
        if (code == UndoTypeCode::BackgroundImageRemove && step->code() == UndoTypeCode::BackgroundImageRemove)
            detachBackground(item);
    }
    if (selection)
        step->snapshot().insert(step->snapshot().end(), selection->begin(), selection->end());
    return 1;
}

void CUndo::SaveSelection(int code)
{
    // A copy: recording must not see the list change under it.
    const std::vector<CWObj *> selection = state().SelectionList;
    if (selection.empty())
        return;
    SaveUndo(1, code, selection.front(), &selection);
    for (size_t i = 1; i < selection.size(); ++i)
        SaveUndo(0, code, selection[i], nullptr);
}

int CUndo::UndoRedo(int direction)
{
    StepList &from = direction == Undo ? m_undo : m_redo;
    StepList &to = direction == Undo ? m_redo : m_undo;
    if (from.empty() || !m_host)
        return 0;
    to.push_back(std::move(from.back()));
    from.pop_back();
    CUndoData &step = *to.back();
    moveStep(step);

    if (m_undo.empty()) {
        if (!m_redo.empty())
            m_state = RedoOnly;
    } else {
        m_state = m_redo.empty() ? UndoOnly : Both;
    }
    for (CWObj *obj : step.snapshot()) {
        if (auto *img = obj ? dynamic_cast<CGImg *>(obj->element()) : nullptr)
            img->Reprocess();
    }
    m_host->redraw();
    return 1;
}

void CUndo::DropNewestStep()
{
    if (m_grouping || m_undo.empty())
        return;
    m_undo.pop_back();
    dropUnreferenced();
}

void CUndo::ClearUndo()
{
    // The redo steps go as well: nothing can reach them any more, and they refer to
    // objects of a design that is being emptied.
    m_undo.clear();
    m_redo.clear();
    m_kept.clear();
    m_state = UndoOnly;
}

bool CUndo::RefersTo(const CWObj *obj) const
{
    const auto refers = [obj](const std::unique_ptr<CUndoData> &s) { return s->refersTo(obj); };
    return std::any_of(m_undo.begin(), m_undo.end(), refers) || std::any_of(m_redo.begin(), m_redo.end(), refers);
}

void CUndo::clearSelection()
{
    std::vector<CWObj *> &selection = state().SelectionList;
    while (!selection.empty()) {
        const size_t before = selection.size();
        m_host->removeFromSelection(selection.back());
        if (selection.size() == before)
            selection.pop_back();
    }
}

void CUndo::reselectSnapshot(const CUndoData &step, bool skipBackground)
{
    for (CWObj *obj : step.snapshot()) {
        if (!obj || obj->isDeleted() || (skipBackground && isBackgroundImage(obj)))
            continue;
        m_host->addToSelection(obj, true);
    }
}

void CUndo::moveStep(CUndoData &step)
{
    switch (step.code()) {
    case UndoTypeCode::Create:
        for (_tagUndoItem &item : step.items()) {
            if (item.object)
                item.object->setDeleted(true);
        }
        clearSelection();
        reselectSnapshot(step, false);
        step.setCode(UndoTypeCode::Delete);
        return;
    case UndoTypeCode::Delete:
        clearSelection();
        for (_tagUndoItem &item : step.items()) {
            if (!item.object)
                continue;
            item.object->setDeleted(false);
            m_host->addToSelection(item.object, true);
        }
        step.setCode(UndoTypeCode::Create);
        return;
    case UndoTypeCode::LayerOrder:
        restoreLayerOrder(step);
        return;
    case UndoTypeCode::PanelMove:
        movePanels(step);
        return;
    case UndoTypeCode::Unused20:
    case UndoTypeCode::Unused21:
        return;
    case UndoTypeCode::BackgroundColor:
        swapBackgroundColor(step);
        return;
    case UndoTypeCode::BackgroundImageAdd:
        removeBackground(step);
        return;
    case UndoTypeCode::BackgroundImageRemove:
        restoreBackground(step);
        return;
    default:
        swapObjects(step);
        return;
    }
}

void CUndo::swapObjects(CUndoData &step)
{
    clearSelection();
    for (_tagUndoItem &item : step.items()) {
        if (!item.object || !item.copy)
            continue;
        // A picture goes back with the pixel size and scales its loading worked out
        // (without a picture nothing works them out again), and a new picture with the
        // name and path it was loaded from.
        ObjPropMask mask = item.mask;
        if (mask.has(1, PropW2::RawLength))
            mask |= PictureSizeAndScales;
        if (step.code() == UndoTypeCode::ImageNewPicture && mask.has(1, PropW2::RawLength))
            mask |= PictureName;
        // Portrait fitting sets its own zoom and placement: they go with the switch.
        if (step.code() == UndoTypeCode::ImagePortrait && mask.has(1, PropW2::FindPortrait))
            mask |= PictureZoomAndPlacement;
        // Images are processed again by the exchange itself.
        item.object->SwapPropsAndUpdate(*item.copy, mask, state());
        item.object->track().UpdateHandles();
    }
    reselectSnapshot(step, true);
}

void CUndo::movePanels(CUndoData &step)
{
    DesignState &design = state();
    // The objects whose layer changes all leave their lists before any comes back, and
    // each notes the object it stood before while the lists are still whole: objects
    // that stood together then find each other again on the next move of the step.
    struct Leaving {
        _tagUndoItem *item;
        int side;
        int layer;
        CWObj *follower;
        OwnedPtr<CWObj> owned = makeOwned<CWObj>(nullptr);
        enum { Waiting, Placing, Placed } stage = Waiting;
    };
    std::vector<Leaving> leaving;
    for (_tagUndoItem &item : step.items()) {
        if (!item.object || !item.copy || !item.object->element())
            continue;
        item.object->SwapProps(*item.copy, item.mask);
        const Place at = locate(design, item.object);
        const int layer = CardLayer::forPanel(item.object->element()->panel);
        if (at.found() && at.layer != layer)
            leaving.push_back(Leaving{&item, at.side, layer, followerOf(design, item.object)});
    }
    for (Leaving &l : leaving) {
        const Place at = locate(design, l.item->object);
        CardObjectList &old = design.LayerObjectLists[size_t(at.side)][size_t(at.layer)];
        l.owned = std::move(old[size_t(at.index)]);
        old.erase(old.begin() + at.index);
    }
    // Each goes back in front of the object it stood before, found by identity (a save
    // may have dropped deleted objects around it); when that object is coming back too,
    // it is placed first.
    const auto place = [&](auto &self, Leaving &l) -> void {
        if (l.stage != Leaving::Waiting)
            return;
        l.stage = Leaving::Placing;
        CWObj *follower = l.item->listFollower;
        for (Leaving &other : leaving) {
            if (follower && other.item->object == follower)
                self(self, other);
        }
        CardObjectList &to = design.LayerObjectLists[size_t(l.side)][size_t(l.layer)];
        const auto before = std::find_if(to.begin(), to.end(), [follower](const auto &o) {
            return follower && o.get() == follower;
        });
        to.insert(before, std::move(l.owned));
        l.item->listFollower = l.follower;
        l.stage = Leaving::Placed;
    };
    for (Leaving &l : leaving)
        place(place, l);
}

void CUndo::restoreLayerOrder(CUndoData &step)
{
    if (!step.hasSavedLayers())
        return;
    auto &lists = state().LayerObjectLists[size_t(step.side())];
    std::array<std::vector<CWObj *>, 3> before;
    for (size_t l = 0; l < lists.size(); ++l) {
        CardObjectList &list = lists[l];
        for (const auto &o : list)
            before[l].push_back(o.get());
        // The saved order first; objects the saved order does not know (made after it
        // was taken) keep their place behind, so nothing leaves the list.
        CardObjectList reordered;
        for (CWObj *want : step.savedLayers()[l]) {
            auto it = std::find_if(list.begin(), list.end(), [want](const auto &o) { return o.get() == want; });
            if (it != list.end() && *it)
                reordered.push_back(std::move(*it));
        }
        for (auto &o : list) {
            if (o)
                reordered.push_back(std::move(o));
        }
        list = std::move(reordered);
    }
    step.setSavedLayers(std::move(before));
}

void CUndo::swapBackgroundColor(CUndoData &step)
{
    if (!step.hasSavedColor())
        return;
    COLORREF &color = state().BackgroundObjectLists[size_t(step.side())].color;
    const COLORREF other = step.savedColor();
    step.setSavedColor(color);
    color = other;
}

void CUndo::removeBackground(CUndoData &step)
{
    step.setCode(UndoTypeCode::BackgroundImageRemove);
    if (step.items().empty() || !step.items().front().object)
        return;
    _tagUndoItem &item = step.items().front();
    if (m_host->isBackgroundMode(step.side())) {
        m_host->setBackgroundMode(step.side(), false);
        clearSelection();
    }
    detachBackground(item);
}

void CUndo::detachBackground(_tagUndoItem &item)
{
    if (!item.object || item.detached)
        return;
    DesignState &design = state();
    for (SideBackground &bg : design.BackgroundObjectLists) {
        auto it = std::find_if(bg.objects.begin(), bg.objects.end(),
                               [&item](const auto &o) { return o.get() == item.object; });
        if (it == bg.objects.end())
            continue;
        std::vector<CWObj *> &selection = design.SelectionList;
        if (std::find(selection.begin(), selection.end(), item.object) != selection.end())
            m_host->removeFromSelection(item.object);
        // Kept, not destroyed: newer steps may refer to it, and redo puts it back.
        item.detached = std::move(*it);
        bg.objects.erase(it);
        if (bg.current == item.object)
            bg.current = nullptr;
        return;
    }
}

void CUndo::restoreBackground(CUndoData &step)
{
    step.setCode(UndoTypeCode::BackgroundImageAdd);
    if (step.items().empty())
        return;
    _tagUndoItem &item = step.items().front();
    const int side = step.side();
    const SIZE card = m_host->cardSize();

    OwnedPtr<CWObj> obj = std::move(item.detached);
    if (!obj) {
        if (!item.copy)
            return;
        obj = CreateCardObject(side, m_host->defaultPanel(side), 0, ObjectType::Image, RECT{0, 0, card.cx, card.cy},
                               LineSettings{}, FillSettings{}, m_host->textDefaults());
        if (!obj)
            return;
        obj->CopyAllFrom(*item.copy);
        auto *from = dynamic_cast<const CGImg *>(item.copy->element());
        auto *to = dynamic_cast<CGImg *>(obj->element());
        if (from && to)
            to->sourcePath = from->sourcePath;
    }
    CWObj *placed = obj.get();
    if (auto *img = dynamic_cast<CGImg *>(placed->element())) {
        img->side = std::uint8_t(side);
        img->background = 1;
        img->width = card.cx;
        img->height = card.cy;
    }
    placed->setDeleted(false);
    placed->track().UpdateHandles();

    // The side's only background entry: an entry already there goes to the kept
    // objects when a step refers to it.
    SideBackground &bg = state().BackgroundObjectLists[size_t(side)];
    CardObjectList old = std::move(bg.objects);
    bg.objects.clear();
    bg.objects.push_back(std::move(obj));
    bg.current = placed;
    for (auto &o : old)
        keepWhileReferred(std::move(o));
    // The step knows the object it put back (made again from the copy when it held
    // none). Other steps are never searched for an old address: it may by now belong
    // to another object.
    item.object = placed;
    m_host->setBackgroundVisible(side, true);
}

void CUndo::keepWhileReferred(OwnedPtr<CWObj> obj)
{
    if (obj && RefersTo(obj.get()))
        m_kept.push_back(std::move(obj));
}

void CUndo::dropUnreferenced()
{
    m_kept.erase(std::remove_if(m_kept.begin(), m_kept.end(), [this](const OwnedPtr<CWObj> &k) { return !RefersTo(k.get()); }),
                 m_kept.end());
}
