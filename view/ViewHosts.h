#pragma once

// The program's answers to what the card model, undo and the clipboard, and the design
// file ask of the design view: all three read the view's state (current side,
// background editing, defaults) and the design's printer settings.

#include "document/ModelEnvironment.h"
#include "document/editing/EditingHost.h"

#include "view/DesignFileHosting.h"
#include "properties/PaneContext.h"

#include <functional>

class DesignViewModel;

class ViewModelEnvironment : public ModelEnvironment
{
public:
    explicit ViewModelEnvironment(const DesignViewModel &view) : m_view(view) {}

    int currentSide() const override;
    bool isBackgroundMode(int side) const override;
    TextDefaults textDefaults() const override;
    // Matched from the printer by the device environment; 300 until then.
    int printerXResolution() const override { return m_resolution; }
    int printerYResolution() const override { return m_resolution; }
    int paperOrientation() const override;
    int textOption() const override;
    int barcodeSizeByFrame() const override;

private:
    const DesignViewModel &m_view;
    int m_resolution = 300;
};

class ViewEditingHost : public EditingHost
{
public:
    explicit ViewEditingHost(DesignViewModel &view) : m_view(view) {}

    int currentSide() const override;
    bool isBackgroundMode(int side) const override;
    void setBackgroundMode(int side, bool on) override;
    void setBackgroundVisible(int side, bool visible) override;
    TextDefaults textDefaults() const override;
    DrawingDefaults drawingDefaults() const override;
    const TextMeasurer &textMeasurer() const override;
    void redraw() override;
    SIZE cardSize() const override;
    int defaultPanel(int side) const override;
    void addToSelection(CWObj *obj, bool primary) override;
    void removeFromSelection(CWObj *obj) override;

private:
    DesignViewModel &m_view;
};

// The design view's part of the design file's host: the current side, background
// editing and visibility, the background-image command and the initial update.
class ViewDesignFilePort : public DesignViewHostPort
{
public:
    explicit ViewDesignFilePort(DesignViewModel &view) : m_view(view) {}
    // The view's initial update, run by the document after an open.
    void setInitialUpdate(std::function<void()> update) { m_initialUpdate = std::move(update); }

    int currentSide() const override;
    bool isBackgroundImageMode(int side) const override;
    void switchBackgroundModeOff() override;
    void sendViewCommand(int commandId) override;
    int backgroundVisible(int side) const override;
    void setBackgroundVisible(int side, int visible) override;
    void initialUpdate() override;

private:
    DesignViewModel &m_view;
    std::function<void()> m_initialUpdate;
};

// What the object property pane reads of the design view; a design counts as alone
// (no fields to bind) until the program says how to tell an open project.
class ViewPaneContext : public PropertyPaneContext
{
public:
    explicit ViewPaneContext(const DesignViewModel &view) : m_view(view) {}
    void setDesignOnly(std::function<bool()> designOnly) { m_designOnly = std::move(designOnly); }

    const DesignState &design() const override;
    int currentSide() const override;
    int sidePanels() const override;
    bool backgroundEditing() const override;
    bool designOnly() const override { return !m_designOnly || m_designOnly(); }

private:
    const DesignViewModel &m_view;
    std::function<bool()> m_designOnly;
};
