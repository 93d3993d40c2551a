#pragma once

// The edit and format commands' fixture: the workspace over a design with side 0
// offering colour, black and overlay, objects made with a line and a fill, the design's
// fingerprint, the undo steps, and a scripted colour dialog.

#include "DesignFingerprint.h"
#include "WorkspaceFixture.h"

#include "view/EditCommandIds.h"

#include "document/CGBar.h"
#include "document/CGImg.h"
#include "document/CGTxt.h"
#include "document/CWObj.h"
#include "document/CardObjectFactory.h"
#include "document/designfile/DesignSelection.h"
#include "document/editing/CUndo.h"

#include "foundation/controls/ColorDialogService.h"

#include <optional>

// Answers every colour dialog with the colour given, or cancels; records the start.
class ScriptedColorDialog : public ColorDialogService
{
public:
    std::optional<COLORREF> chooseColor(QWidget *, COLORREF initial) override
    {
        starts.push_back(initial);
        return answer;
    }
    std::optional<COLORREF> answer;
    std::vector<COLORREF> starts;
};

class EditFixture : public WorkspaceFixture
{
protected:
    // Side 0 offers colour, black and overlay, no fluorescent panel.
    EditFixture() : WorkspaceFixture({1, 1, 0, 0}, {{{1, 1, 1, 0}, {0, 1, 0, 0}, {1, 1, 1, 0}, {0, 1, 0, 0}}})
    {
        const auto s = std::size_t(model().currentSide());
        model().SetCurrentSide(0, 0xF, model().SideCurrentPanel[s], false);
    }
    CUndo &undo() { return CUndo::global(); }

    CWObj *add(int type, RECT r, int panel = Panel::Colour, int side = 0)
    {
        return addObject(side, type, panel, r, LineSettings{1u << 16, 0}, FillSettings{1, 0xFFFFFF, 0});
    }
    CGBase &el(CWObj *obj) { return *obj->element(); }
    CGTxt &text(CWObj *obj) { return static_cast<CGTxt &>(*obj->element()); }
    CGBar &bar(CWObj *obj) { return static_cast<CGBar &>(*obj->element()); }
    CGImg &img(CWObj *obj) { return static_cast<CGImg &>(*obj->element()); }

    // Selected in this order; the last is the primary selection.
    void select(std::initializer_list<CWObj *> objects)
    {
        DesignSelection::ClearSelection(design());
        for (CWObj *obj : objects)
            DesignSelection::AddToSelection(design(), obj, true);
    }
    QByteArray fingerprint() { return designFingerprint(design(), false); }
    std::size_t steps() { return undo().undoList().size(); }

    ScriptedColorDialog colours;

private:
    ColorDialogs::ScopedService m_colours{&colours};
};
