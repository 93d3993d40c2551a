#pragma once

// Card objects for the property dialog's tests: real objects made as the design view
// makes them, kept in a selection list in the order they were added (the last one is
// the primary selection).

#include "document/CGBar.h"
#include "document/CGImg.h"
#include "document/CGTxt.h"
#include "document/CWObj.h"
#include "document/CardObjectFactory.h"
#include "properties/ObjPropScan.h"
#include "properties/ObjPropState.h"
#include "foundation/controls/ColorDialogService.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

struct CardSelection {
    // A filled, outlined object in dots.
    CGBase &add(int type, RECT r = RECT{100, 100, 400, 250})
    {
        m_objects.push_back(CreateCardObject(0, 1, 0, type, r, LineSettings{(1u << 16) | 0u, 0},
                                             FillSettings{1, 0xFFFFFF, 0}));
        selection.push_back(m_objects.back().get());
        return *m_objects.back()->element();
    }
    template<typename E>
    E &addAs(int type, RECT r = RECT{100, 100, 400, 250})
    {
        return static_cast<E &>(add(type, r));
    }

    // What the view does before the dialog runs: scan, then lengths in 1/100 mm.
    int scan()
    {
        const int type = ObjPropScan::CollectSelectionProperties(state, selection);
        ObjPropScan::ConvertPropertyUnits(state.Values, 0, 0, 300);
        return type;
    }
    int selectedTypeBits() const
    {
        int bits = 0;
        for (const CWObj *o : selection)
            bits |= 1 << o->objectType();
        return bits;
    }

    ObjPropState state;
    std::vector<CWObj *> selection;
    std::vector<OwnedPtr<CWObj>> m_objects;
};

// A colour dialog that answers from a script and counts its openings.
class ScriptedColorDialog : public ColorDialogService
{
public:
    explicit ScriptedColorDialog(std::optional<COLORREF> answer)
        : m_answer(answer)
    {
        ColorDialogs::install(this);
    }
    ~ScriptedColorDialog() override { ColorDialogs::install(nullptr); }

    std::optional<COLORREF> chooseColor(QWidget *, COLORREF initial) override
    {
        ++opened;
        startedAt = initial;
        return m_answer;
    }

    int opened = 0;
    COLORREF startedAt = 0;

private:
    std::optional<COLORREF> m_answer;
};
