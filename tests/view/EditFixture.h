#pragma once

// The design view's commands on a design of the test's own: the workspace with a fake
// frame, objects put straight into the current side's lists, the commands run and their
// enable states read from the view's command map, and a scripted colour dialog.

#include "DesignFingerprint.h"
#include "ViewFakes.h"

#include "view/DesignViewModel.h"
#include "view/EditCommandIds.h"
#include "view/ui/CDView.h"
#include "view/ui/DesignWorkspace.h"

#include "shell/ui/ProgramDesignFileHost.h"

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
    std::optional<COLORREF> chooseColor(COLORREF initial, QWidget *) override
    {
        starts.push_back(initial);
        return answer;
    }
    std::optional<COLORREF> answer;
    std::vector<COLORREF> starts;
};

class EditFixture : public ViewTestBase
{
protected:
    EditFixture()
    {
        m_workspace.view().setFrameServices(&frame);
        design().SideInUse = {1, 1, 0, 0};
        // Side 0 offers colour, black and overlay, no fluorescent panel.
        design().PanelAllowed = {{{1, 1, 1, 0}, {0, 1, 0, 0}, {1, 1, 1, 0}, {0, 1, 0, 0}}};
        model().OnInitialUpdate();
        const auto s = std::size_t(model().currentSide());
        model().SetCurrentSide(0, 0xF, model().SideCurrentPanel[s], false);
    }
    DesignViewModel &model() { return m_workspace.model(); }
    CUndo &undo() { return CUndo::global(); }

    CWObj *add(int type, RECT r, int panel = Panel::Colour, int side = 0)
    {
        OwnedPtr<CWObj> obj =
            CreateCardObject(side, panel, 0, type, r, LineSettings{1u << 16, 0}, FillSettings{1, 0xFFFFFF, 0});
        CWObj *raw = obj.get();
        design().LayerObjectLists[std::size_t(side)][std::size_t(CardLayer::forPanel(panel))].push_back(std::move(obj));
        return raw;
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
    CommandState stateOf(int id)
    {
        CommandState state;
        if (const CommandMap::Update *update = m_workspace.view().commands()->updateOf(id))
            (*update)(state);
        return state;
    }
    void run(int id)
    {
        const CommandMap::Run *command = m_workspace.view().commands()->runOf(id);
        ASSERT_NE(command, nullptr) << id;
        (*command)();
    }
    QByteArray fingerprint() { return designFingerprint(design(), false); }
    std::size_t steps() { return undo().undoList().size(); }

    FakeFrameServices frame;
    FakeDesignPrinters printers;
    FakeDeviceEnvironment environment;
    ScriptedColorDialog colours;

private:
    ProgramDesignFileHost m_fileHost{nullptr, nullptr};
    DesignWorkspace m_workspace{m_fileHost, &printers, &printers, &environment};
    ColorDialogs::ScopedService m_colours{&colours};
};
