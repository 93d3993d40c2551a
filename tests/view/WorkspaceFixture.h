#pragma once

// The design workspace with a fake frame, printers and device environment over a
// fresh design: the sides in use and the panels each offers are the test's; objects go
// straight into the lists; commands run and their states are read from the view's
// command map.

#include "ViewFakes.h"

#include "view/DesignViewModel.h"
#include "view/ui/CDView.h"
#include "view/ui/DesignWorkspace.h"

#include "shell/ui/ProgramDesignFileHost.h"

#include "document/CWObj.h"
#include "document/CardObjectFactory.h"
#include "document/designfile/DesignSelection.h"

class WorkspaceFixture : public ViewTestBase
{
protected:
    using PanelTable = std::array<std::array<int, 4>, CardSide::Count>;

    WorkspaceFixture(std::array<int, CardSide::Count> sidesInUse, const PanelTable &panels)
    {
        m_workspace.view().setFrameServices(&frame);
        design().SideInUse = sidesInUse;
        design().PanelAllowed = panels;
        model().OnInitialUpdate();
    }
    DesignViewModel &model() { return m_workspace.model(); }
    DesignWorkspace &workspace() { return m_workspace; }
    CDView &view() { return m_workspace.view(); }

    CWObj *addObject(int side, int type, int panel, const RECT &r, LineSettings line, FillSettings fill)
    {
        OwnedPtr<CWObj> obj = CreateCardObject(side, panel, 0, type, r, line, fill);
        CWObj *raw = obj.get();
        design().LayerObjectLists[std::size_t(side)][std::size_t(CardLayer::forPanel(panel))].push_back(std::move(obj));
        return raw;
    }
    CommandState stateOf(int id)
    {
        CommandState state;
        if (const CommandMap::Update *update = view().commands()->updateOf(id))
            (*update)(state);
        return state;
    }
    void run(int id)
    {
        const CommandMap::Run *command = view().commands()->runOf(id);
        ASSERT_NE(command, nullptr) << id;
        (*command)();
    }

    FakeFrameServices frame;
    FakeDesignPrinters printers;
    FakeDeviceEnvironment environment;

private:
    ProgramDesignFileHost m_fileHost{nullptr, nullptr};
    DesignWorkspace m_workspace{m_fileHost, printers, printers, environment};
};
