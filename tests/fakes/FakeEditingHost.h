/*
 * Gives editing code its surroundings from plain members, and applies selection changes to the
 * DesignState passed in. The selection is therefore shared with the code under test, which can
 * read it straight from the state.
 */
#pragma once

// An editing host whose answers tests set directly. The selection calls keep the
// design's SelectionList as the document does (primary last), without the summary.

#include "document/editing/EditingHost.h"

#include "document/CWObj.h"
#include "document/DesignState.h"
#include "document/TextMeasurer.h"

#include <algorithm>
#include <array>

class FakeEditingHost : public EditingHost
{
public:
    // Keeps a reference, so the state must outlive this host.
    explicit FakeEditingHost(DesignState &state) : m_state(state) {}

    int currentSide() const override { return side; }
    // A side outside 0 to 3 answers false here, whereas the two setters index directly and need a
    // valid side.
    bool isBackgroundMode(int s) const override { return s >= 0 && s < 4 && backgroundMode[size_t(s)]; }
    // Switching on also makes the background visible; switching off leaves the visibility alone.
    // The selection is emptied in both cases.
    void setBackgroundMode(int s, bool on) override
    {
        backgroundMode[size_t(s)] = on;
        if (on)
            backgroundVisible[size_t(s)] = true;
        m_state.SelectionList.clear();
    }
    void setBackgroundVisible(int s, bool visible) override { backgroundVisible[size_t(s)] = visible; }
    TextDefaults textDefaults() const override { return text; }
    DrawingDefaults drawingDefaults() const override { return drawing; }
    // Falls back to the standard measurer while none is set; the pointer is not owned.
    const TextMeasurer &textMeasurer() const override { return measurer ? *measurer : TextMeasurer::standard(); }
    void redraw() override { ++redraws; }

    SIZE cardSize() const override { return card; }
    int defaultPanel(int) const override { return panel; }
    void addToSelection(CWObj *obj, bool primary) override
    {
        auto &list = m_state.SelectionList;
        if (primary) {
            // Removed first so that the object stands in the list once: making A primary in A, B,
            // C gives B, C, A.
            list.erase(std::remove(list.begin(), list.end(), obj), list.end());
            list.push_back(obj);
        } else {
            // Goes to the front, which keeps the primary object last. An earlier entry is not
            // looked for here.
            list.insert(list.begin(), obj);
        }
    }
    void removeFromSelection(CWObj *obj) override
    {
        auto &list = m_state.SelectionList;
        list.erase(std::remove(list.begin(), list.end(), obj), list.end());
    }

    int side = 0;
    std::array<bool, 4> backgroundMode{};
    std::array<bool, 4> backgroundVisible{};
    TextDefaults text;
    DrawingDefaults drawing;
    const TextMeasurer *measurer = nullptr;
    SIZE card{1012, 636};
    int panel = Panel::Colour;
    int redraws = 0;

private:
    DesignState &m_state;
};
