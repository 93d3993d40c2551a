/*
 * Runs the clipboard and delete commands on the shared DesignState, with ViewGlobals as the memory
 * between a copy and the pastes that follow it. Copy stores the group's bounds and the next target
 * there; paste places each object from them and moves the target on. Delete and paste hold
 * RedrawLock while they change several objects, so the view repaints once at the end, and both
 * record their objects for undo. The lock has to be released before the final fullRedraw, which
 * does nothing while it is set.
 */
#include "ClipboardCommands.h"

#include "DesignViewModel.h"
#include "EditSupport.h"
#include "ViewGlobals.h"

#include "document/CGBase.h"
#include "document/CGImg.h"
#include "document/CGTrack.h"
#include "document/CWObj.h"
#include "document/designfile/CDDoc.h"
#include "document/designfile/DesignSelection.h"
#include "document/editing/CUndo.h"
#include "document/editing/ObjectClipboard.h"

#include "foundation/ProgramLog.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace ClipboardCommands {

namespace {

constexpr int PasteStep = 8;

// Adds to the existing selection instead of replacing it; empty slots, deleted objects and those
// already selected are passed over.
void selectLayer(DesignViewModel &model, int layer)
{
    for (const auto &obj : EditSupport::layerList(model, layer)) {
        if (!obj || obj->isDeleted() || EditSupport::isSelected(model, obj.get()))
            continue;
        // At the head: the primary selection stays what it was.
        DesignSelection::AddToSelection(model.state(), obj.get(), false);
    }
}

bool isBackgroundImage(const CWObj *obj)
{
    const auto *img = dynamic_cast<const CGImg *>(obj->element());
    return img && img->background != 0;
}

// The object's panel, or the document's default when the current side lacks it; an
// image makes its picture anew for the panel it gets.
void fitPanel(DesignViewModel &model, CWObj &obj)
{
    // The element must exist; paste checks that first. The panel has to be settled before the
    // object is filed, because its layer list is chosen from the panel.
    CGBase &e = *obj.element();
    if (model.panelOffered(e.GetPanel()))
        return;
    const int panel = model.document().GetDefaultPanel(-1);
    if (dynamic_cast<CGImg *>(&e))
        e.SetPanel(panel);
    else
        e.panel = std::uint8_t(panel);
}

void place(CGBase &e, const ViewGlobals &g)
{
    if (g.PasteOwnCopy) {
        // The copied group keeps its layout; its corner goes to the target.
        const POINT target = g.PasteAtPoint ? g.PastePoint : g.PasteOffset;
        // With a group copied at left 100 and a target of 108, an object at x 120 goes to 120 -
        // 100 + 108 = 128, so the gaps between the objects stay the same.
        e.x = e.x - g.PastePlacement.left + target.x;
        e.y = e.y - g.PastePlacement.top + target.y;
    } else if (g.PasteAtPoint) {
        e.x = g.PastePoint.x;
        e.y = g.PastePoint.y;
    } else {
        e.x += g.PasteOffset.x;
        e.y += g.PasteOffset.y;
    }
}

} // namespace

void selectAll(DesignViewModel &model)
{
    const int mask = model.SidePanelMask[std::size_t(model.currentSide())];
    selectLayer(model, CardLayer::ColourAndBlack);
    // Overlay and fluorescent objects join only when their panel is shown on the current side; the
    // colour and black layer is taken in any case.
    if (mask & Panel::Overlay)
        selectLayer(model, CardLayer::Overlay);
    if (mask & Panel::Fluorescent)
        selectLayer(model, CardLayer::Fluorescent);
    DesignSelection::UpdateSelectionState(model.state());
    model.fullRedraw();
}

void copy(DesignViewModel &model)
{
    if (model.state().SelectionList.empty() || !model.editingHost())
        return;
    ObjectClipboard clipboard(*model.editingHost(), &model.state());
    if (const Status done = clipboard.Copy(); !done) {
        // Nothing went to the clipboard: the last copy still decides where pastes go.
        Utils::WriteLog(u"ClipboardCommands::copy", u"%s", done.message());
        return;
    }
    ViewGlobals &g = ViewGlobals::instance();
    g.PastePlacement = clipboard.copyBounds();
    // Bounds at left 100, top 50 give a target of 108, 58; paste adds another 8 afterwards, so the
    // second paste lands at 116, 66.
    g.PasteOffset = POINT{g.PastePlacement.left + PasteStep, g.PastePlacement.top + PasteStep};
    g.PastePoint = POINT{0, 0};
    g.PasteAtPoint = false;
    g.PasteOwnCopy = true;
}

void cut(DesignViewModel &model)
{
    copy(model);
    deleteSelection(model);
}

void deleteSelection(DesignViewModel &model)
{
    DesignState &st = model.state();
    if (st.SelectionList.empty())
        return;
    model.RedrawLock = 1;
    // A separate list is needed because SetBackgroundMode below clears the selection while the
    // loop is still running.
    const std::vector<CWObj *> walk = EditSupport::selection(model);
    // The background image has a step of its own (it leaves its side); the others go
    // into one delete step.
    std::vector<CWObj *> others;
    for (CWObj *obj : walk)
        if (!isBackgroundImage(obj))
            others.push_back(obj);
    if (!others.empty()) {
        // The first object goes in with SaveUndo itself, so the loop for the rest starts at 1.
        model.undo().SaveUndo(1, UndoTypeCode::Delete, others.front(), &others);
        for (std::size_t i = 1; i < others.size(); ++i)
            EditSupport::record(model, UndoTypeCode::Delete, others[i]);
    }
    const int side = model.currentSide();
    for (auto it = walk.rbegin(); it != walk.rend(); ++it) {
        CWObj *obj = *it;
        if (isBackgroundImage(obj)) {
            // The step takes the object off its side and keeps it for undo.
            model.undo().SaveUndo(1, UndoTypeCode::BackgroundImageRemove, obj, nullptr);
            // The list may be emptied only once SaveUndo has taken the object.
            SideBackground &bg = st.BackgroundObjectLists[std::size_t(side)];
            bg.current = nullptr;
            bg.objects.clear();
            model.BackgroundShown[std::size_t(side)] = 0;
            model.SetBackgroundMode(side, false);
        } else {
            // The object is only marked and stays in its layer list; selectLayer skips it from
            // then on.
            obj->setDeleted(true);
        }
    }
    DesignSelection::ClearSelection(st);
    DesignSelection::UpdateSelectionState(st);
    model.SetModifiedFlag();
    model.RedrawLock = 0;
    model.fullRedraw();
    model.refreshFieldIcons();
}

void paste(DesignViewModel &model)
{
    const QClipboard *clipboard = QGuiApplication::clipboard();
    paste(model, clipboard ? clipboard->mimeData() : nullptr);
}

void paste(DesignViewModel &model, const QMimeData *data)
{
    if (!model.editingHost())
        return;
    DesignState &st = model.state();
    ViewGlobals &g = ViewGlobals::instance();
    model.RedrawLock = 1;
    // Opened before the clipboard is read so that the pasted objects are recorded into one step; a
    // paste that brings nothing drops it again.
    EditSupport::openStep(model, UndoTypeCode::Create);
    ObjectClipboard clipboard(*model.editingHost(), &st);
    if (clipboard.Paste(data) > 0) {
        DesignSelection::ClearSelection(st);
    } else {
        // Nothing to paste (or a damaged block the reader refused): no step, no change.
        if (!clipboard.lastError().isEmpty())
            Utils::WriteLog(u"ClipboardCommands::paste", u"%s", clipboard.lastError());
        EditSupport::dropStep(model);
        // Cleared here too, or the next plain paste would land at the old menu point.
        g.PasteAtPoint = false;
        model.RedrawLock = 0;
        return;
    }
    const int side = model.currentSide();
    for (OwnedPtr<CWObj> &owned : clipboard.takePasteList()) {
        CWObj *obj = owned.get();
        CGBase *e = obj ? obj->element() : nullptr;
        if (!e)
            continue;
        e->side = std::uint8_t(side);
        fitPanel(model, *obj);
        if (auto *img = dynamic_cast<CGImg *>(e))
            img->Reprocess();
        st.LayerObjectLists[std::size_t(side)][std::size_t(CardLayer::forPanel(e->GetPanel()))].push_back(
            std::move(owned));
        place(*e, g);
        obj->track().UpdateHandles();
        DesignSelection::AddToSelection(st, obj, true);
        EditSupport::record(model, UndoTypeCode::Create, obj);
    }
    // A paste at a chosen point leaves the stepping target alone, so the next plain paste
    // continues where the series stood.
    if (!g.PasteAtPoint)
        g.PasteOffset = POINT{g.PasteOffset.x + PasteStep, g.PasteOffset.y + PasteStep};
    g.PasteAtPoint = false;
    DesignSelection::UpdateSelectionState(st);
    model.SetModifiedFlag();
    model.RedrawLock = 0;
    model.fullRedraw();
}

void pasteAtPoint(DesignViewModel &model)
{
    ViewGlobals::instance().PasteAtPoint = true;
    paste(model);
}

bool canPaste(const QMimeData *data)
{
    return data && (data->hasFormat(ObjectClipboard::mimeType()) || data->hasText() || data->hasImage());
}

} // namespace ClipboardCommands
