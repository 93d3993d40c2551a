/*
 * Drives a real design view through Qt events and compares the design before and after. The
 * constructor connects the view to a fake frame, a command router and a menu counter; start() then
 * shows the view and fixes zoom and scroll position, and has to run before mouse gestures are
 * sent. Points are given in design dots, turned into viewport pixels by clientOf() and sent
 * through mouse(), on which press(), moveTo(), release() and drag() are built. add() and
 * clearCard() change the layer lists directly, so preparing a card leaves no undo steps.
 */
#pragma once

// The design view offscreen at 100 % over a design of our own, with mouse and key
// events sent to it as the window system would (buttons and modifiers on every
// event), the design's fingerprint, and the undo history the gestures record into.

#include "DesignFingerprint.h"
#include "ViewFakes.h"

#include "view/DesignViewModel.h"
#include "view/ViewGlobals.h"
#include "view/ui/CDView.h"
#include "view/ui/DesignWorkspace.h"

#include "shell/ui/ProgramDesignFileHost.h"

#include "document/CGBase.h"
#include "document/CWObj.h"
#include "document/CardObjectFactory.h"
#include "document/designfile/DesignSelection.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>

#include <cmath>

class GestureFixture : public ViewTestBase
{
protected:
    GestureFixture()
    {
        view().setFrameServices(&frame);
        view().setRouter(&router);
        // The recorder answers the commands that open dialogs before the view does.
        router.setChain([this] { return QList<const CommandMap *>{&routed, view().commands()}; });
        // These ids are caught by the recording map and end up in sent, so no dialog opens and
        // blocks the test.
        for (int id : {ViewCommandIds::ObjectProperties, ViewCommandIds::ImagePicture})
            routed.add(id, [this, id] { sent.push_back(id); });
        // A context menu run for real would wait for input; counting the calls is enough.
        view().setMenuRunner([this](QMenu &, const ContextMenuModel &) { ++menus; });
        view().resize(1200, 800);
    }

    CDView &view() { return m_workspace.view(); }
    DesignViewModel &model() { return m_workspace.model(); }
    CUndo &undo() { return model().undo(); }
    DesignState &state() { return model().state(); }
    QByteArray fingerprint() { return DesignFingerprint::of(state()); }

    void start()
    {
        m_workspace.document().NewDesignFlag = 0;
        view().show();
        // A failed ASSERT leaves start() but not the test that called it. A caller that must not
        // go on has to check for a fatal failure itself.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view()));
        view().OnInitialUpdate();
        // Zoom and scroll position are set after OnInitialUpdate(), so that its own setup cannot
        // replace them. At 100 % one design dot is one pixel, which clientOf() relies on.
        model().setZoom(100);
        view().horizontalScrollBar()->setValue(0);
        view().verticalScrollBar()->setValue(0);
    }

    CWObj *add(int type, const RECT &r, int panel = Panel::Colour, int side = 0)
    {
        OwnedPtr<CWObj> obj = CreateCardObject(side, panel, 0, type, r, LineSettings{1u << 16, 0},
                                               FillSettings{1, 0xFFFFFF, 0});
        // The raw pointer is taken before the move, which empties obj. The layer list owns the
        // object from then on, and the pointer is good until the list drops it, as in clearCard().
        CWObj *raw = obj.get();
        state().LayerObjectLists[std::size_t(side)][std::size_t(CardLayer::forPanel(panel))].push_back(std::move(obj));
        return raw;
    }
    void select(std::initializer_list<CWObj *> objs)
    {
        DesignSelection::ClearSelection(state());
        for (CWObj *o : objs)
            DesignSelection::AddToSelection(state(), o, true);
    }
    // Nothing may point at the objects about to go: no selection, no steps.
    void clearCard()
    {
        DesignSelection::ClearSelection(state());
        undo().ClearUndo();
        for (CardObjectList &list : state().LayerObjectLists[0])
            list.clear();
    }
    static RECT frameOf(const CWObj *obj)
    {
        const CGBase &e = *obj->element();
        return RECT{e.x, e.y, e.x + e.width, e.y + e.height};
    }

    QPoint clientOf(POINT design)
    {
        const POINT origin = view().scrollOrigin();
        return QPoint(origin.x + design.x, origin.y + design.y);
    }
    // button is the one that caused the event, held is the set that is down once it has happened.
    // So a press names its button in both, a move has none as cause, and a release has none held.
    void mouse(QEvent::Type type, POINT design, Qt::MouseButton button, Qt::MouseButtons held,
               Qt::KeyboardModifiers modifiers = {})
    {
        const QPoint at = clientOf(design);
        QMouseEvent event(type, at, view().viewport()->mapToGlobal(at), button, held, modifiers);
        QApplication::sendEvent(view().viewport(), &event);
    }
    void press(POINT p, Qt::KeyboardModifiers m = {}, Qt::MouseButton b = Qt::LeftButton)
    {
        mouse(QEvent::MouseButtonPress, p, b, b, m);
    }
    void moveTo(POINT p, Qt::KeyboardModifiers m = {}, Qt::MouseButtons held = Qt::LeftButton)
    {
        mouse(QEvent::MouseMove, p, Qt::NoButton, held, m);
    }
    void release(POINT p, Qt::KeyboardModifiers m = {}, Qt::MouseButton b = Qt::LeftButton)
    {
        mouse(QEvent::MouseButtonRelease, p, b, Qt::NoButton, m);
    }
    // Press, a few steps of the way, release.
    void drag(POINT from, POINT to, Qt::KeyboardModifiers m = {})
    {
        press(from, m);
        // The midpoint is in whole dots: from 10 to 21 it is 10 + 11 / 2, which is 15. The view
        // thus sees the drag under way before it reaches its end.
        moveTo(POINT{from.x + (to.x - from.x) / 2, from.y + (to.y - from.y) / 2}, m);
        moveTo(to, m);
        release(to, m);
    }
    void key(int key, Qt::KeyboardModifiers m = {}, bool autoRepeat = false)
    {
        QKeyEvent down(QEvent::KeyPress, key, m, QString(), autoRepeat);
        QApplication::sendEvent(&view(), &down);
    }
    void keyUp(int key, Qt::KeyboardModifiers m = {})
    {
        QKeyEvent up(QEvent::KeyRelease, key, m);
        QApplication::sendEvent(&view(), &up);
    }

    // The fingerprint after undo is the one before the gesture; after redo the one after.
    void expectUndoRedo(const QByteArray &before, const QByteArray &after)
    {
        // The gesture must be the newest step in the history. Afterwards the design is in its
        // redone state, so a test can go on from there.
        ASSERT_TRUE(undo().canUndo());
        undo().UndoRedo(CUndo::Undo);
        EXPECT_EQ(fingerprint(), before) << "after undo";
        undo().UndoRedo(CUndo::Redo);
        EXPECT_EQ(fingerprint(), after) << "after redo";
    }

    FakeFrameServices frame;
    CommandRouter router;
    CommandMap routed;
    std::vector<int> sent;
    int menus = 0;

private:
    ProgramDesignFileHost m_fileHost{nullptr, nullptr};
    FakeDesignPrinters m_printers;
    FakeDeviceEnvironment m_environment;
    // Has to stay the last member: it is built from the host, printers and environment above it,
    // and it is destroyed first, while the frame and router its view points to still exist.
    DesignWorkspace m_workspace{m_fileHost, m_printers, m_printers, m_environment};
};
