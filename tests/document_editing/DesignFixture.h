/*
 * Gives each test an empty design with a fake host on top of it; tests add objects, select them,
 * and compare the design's bytes before and after an action.
 */
#pragma once

// A design of its own with a fake view, objects put straight into its lists, and the
// byte fingerprint of everything undo may touch.

#include "document/CGBar.h"
#include "document/CGImg.h"
#include "document/CGRRect.h"
#include "document/CGTxt.h"
#include "document/CWObj.h"
#include "document/CardObjectFactory.h"
#include "document/DesignState.h"

#include "DesignFingerprint.h"
#include "FakeEditingHost.h"
#include "PictureBytes.h"

#include <QImage>

#include <gtest/gtest.h>

// The caller vouches for the type: the cast is not checked.
template<typename E>
E &el(CWObj *obj)
{
    return static_cast<E &>(*obj->element());
}

class DesignFixture : public ::testing::Test
{
protected:
    // Declared before host, which is constructed from it.
    DesignState state;
    FakeEditingHost host{state};

    // Appends to the layer list that belongs to the panel, so later objects stand in front. The
    // list owns the object; the returned pointer ends with it.
    CWObj *add(int type, int side = 0, int panel = Panel::Colour, RECT r = RECT{10, 20, 210, 120})
    {
        OwnedPtr<CWObj> obj = CreateCardObject(side, panel, 0, type, r, LineSettings{1u << 16, 0},
                                               FillSettings{1, 0xFFFFFF, 0});
        CWObj *raw = obj.get();
        state.LayerObjectLists[size_t(side)][size_t(CardLayer::forPanel(panel))].push_back(std::move(obj));
        return raw;
    }

    // Replaces the selection and keeps the given order.
    void select(std::initializer_list<CWObj *> objs)
    {
        state.SelectionList.clear();
        for (CWObj *o : objs)
            host.addToSelection(o, true);
    }

    static QByteArray stored(const CWObj &obj, DesignState &design) { return storedObject(obj, design); }
    QByteArray fingerprint() { return DesignFingerprint::of(state); }
};
