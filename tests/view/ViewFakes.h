/*
 * Replaces the main frame with a recorder and puts a clean set of global state around a test. The
 * code under test calls the frame through the FrameServices interface; the fake stores what it is
 * told in public fields and answers queries from fields a test may set first. The fixture swaps in
 * a new current design, resets the view globals and the undo history, and routes prompts to a
 * recorder, then takes this down again in its destructor. Design, view globals and undo history
 * are process-wide, so a fixture that bypasses this base would see what earlier tests left behind.
 */
#pragma once

// Readable fakes around the design view: the frame's services, recording what they were
// asked (the printer pieces and the device environment are in FakeDesignPrinters.h);
// and a fixture that gives every test a fresh current design and view state.

#include "view/FrameServices.h"
#include "view/ViewGlobals.h"

#include "document/DesignState.h"
#include "document/editing/CUndo.h"

#include "FakeDesignPrinters.h"
#include "RecordingPrompt.h"

#include <QMap>

#include <gtest/gtest.h>

#include <QMap>

#include <map>
#include <string>
#include <vector>

class FakeFrameServices : public FrameServices
{
public:
    void updateRulers() override { ++rulerUpdates; }
    // Counts the call and hands back a result the test can change beforehand, so both outcomes of
    // a save can be played through.
    int saveProject() override
    {
        ++projectSaves;
        return projectSaveResult;
    }
    int projectSaves = 0;
    int projectSaveResult = 1;
    void setRulerMarkers(POINT position) override { markers.push_back(position); }
    bool rulersVisible() const override { return rulersShown; }
    void showRulers(bool show) override { rulersShown = show; }
    void updateCursorPane(POINT client) override { cursorPane.push_back(client); }
    QString zoomBoxText() const override { return zoomBox; }
    void setZoomBoxText(const QString &text) override { zoomBox = text; }
    void updatePanelTerms() override { ++panelTermUpdates; }
    void updateDrawingToolGallery(int shapeKind) override { galleryKind = shapeKind; }
    void setFontFaceText(const QString &text) override { fontFace = text; }
    void setFontSizeText(int size) override { fontSize = size; }
    void setFillColor(COLORREF color) override { fillColour = color; }
    void setLineColor(COLORREF color) override { lineColour = color; }
    COLORREF fillColor() const override { return fillColour; }
    COLORREF lineColor() const override { return lineColour; }
    COLORREF fontColor() const override { return fontColour; }
    void setFontColor(COLORREF color) override { fontColour = color; }
    QString fontFaceText() const override { return fontFace; }
    // Answers from comboSize, while setFontSizeText() writes fontSize. The two are separate: a
    // size the code shows does not come back as the size the user picked.
    int comboFontSize() const override { return comboSize; }
    void setFontListKind(int kind) override { fontListKind = kind; }
    bool fontFaceFocused() const override { return faceFocused; }
    bool fontSizeFocused() const override { return sizeFocused; }
    void updateTabForId(int id) override { relabelled.push_back(id); }
    // Begin and end move one counter in opposite directions, so balanced calls bring it back to 0
    // and a missing endWait() leaves it above 0.
    void beginWait() override { ++busy; }
    void endWait() override { --busy; }
    bool hasDatabaseView() const override { return databaseView; }
    void createDBView() override { databaseView = true; }
    // Reading uses the request up: after a test sets skipPlacement, the first call returns true
    // and the next one false.
    bool takeSkipPlacement() override { return std::exchange(skipPlacement, false); }
    QRect savedPlacementRect() const override { return saved; }
    bool savedPlacementMaximised() const override { return savedMaximised; }
    void placeFrame(const QRect &rect, bool maximised) override { placed.push_back({rect, maximised}); }
    void activateFrame() override { ++activations; }

    int rulerUpdates = 0;
    std::vector<POINT> markers;
    bool rulersShown = true;
    std::vector<POINT> cursorPane;
    QString zoomBox;
    int panelTermUpdates = 0;
    // Starts at -2 because -1 is a real value, reported for the select tool; a test can thus tell
    // "select tool" from "not called yet".
    int galleryKind = -2;
    QString fontFace;
    int fontSize = 0;
    COLORREF fillColour = 0x123456;
    COLORREF lineColour = 0x123456;
    COLORREF fontColour = 0;
    int comboSize = 0;
    int fontListKind = -1;
    bool faceFocused = false;
    bool sizeFocused = false;
    std::vector<int> relabelled;
    int busy = 0;
    bool databaseView = false;
    bool skipPlacement = false;
    QRect saved;
    bool savedMaximised = false;
    std::vector<std::pair<QRect, bool>> placed;
    int activations = 0;
};

// A fresh current design, view state and undo history for every test; prompts are
// recorded, never shown.
class ViewTestBase : public ::testing::Test
{
protected:
    ViewTestBase() : m_previous(DesignState::swapCurrent(std::make_unique<DesignState>()))
    {
        ViewGlobals::instance().reset();
        CUndo::global().ClearUndo();
    }
    // The history is cleared while the test's design still exists, because undo steps are saved
    // with pointers to its objects. Swapping the former design back in comes last and lets go of
    // the test's design.
    ~ViewTestBase() override
    {
        CUndo::global().ClearUndo();
        ViewGlobals::instance().reset();
        DesignState::swapCurrent(std::move(m_previous));
    }
    DesignState &design() { return DesignState::current(); }

    // Must be declared before m_prompts, which takes its address: members are destroyed in reverse
    // order, so the recorder outlives the service that points to it.
    RecordingPrompt prompt;

private:
    std::unique_ptr<DesignState> m_previous;
    Prompts::ScopedService m_prompts{&prompt};
};
