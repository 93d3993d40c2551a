#pragma once

// The program's answers to what the card model, undo and the clipboard, and the design
// file ask of the design view: all three read the view's state (current side,
// background editing, defaults) and the design's printer settings. The design file's
// printer, magnetic and frame questions go on to the printer control part when it is
// there; without it they are logged and the stored values stand.

#include "document/ModelEnvironment.h"
#include "document/designfile/DesignFileHost.h"
#include "document/editing/EditingHost.h"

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

// The design view's part of the design file's host; printerControl (may be null)
// answers the rest.
class ViewDesignFileHost : public DesignFileHost
{
public:
    ViewDesignFileHost(DesignViewModel &view, DesignFileHost *printerControl)
        : m_view(view), m_printer(printerControl)
    {}
    void setPrinterControl(DesignFileHost *printerControl) { m_printer = printerControl; }
    // The view's initial update, run by the document after an open.
    void setInitialUpdate(std::function<void()> update) { m_initialUpdate = std::move(update); }
    void setOpenProject(std::function<bool(const QString &)> open) { m_openProject = std::move(open); }

    void convertPrinterSetup(PrinterSetupConverter which, const QByteArray &oldData, DocDevMode &record) override;
    int verifyDriver(const QString &deviceName) override;
    void setDocDev(const DocDevMode &record) override;
    void applySdkConfig42(int drawTextOption) override;
    void setMagSettingsToDocDev(DocDevMode &record) override;
    void getMagSettingsFromDocDev(const DocDevMode &record) override;
    void updateTabForId() override;
    FrameWindowPlacement frameWindowPlacement() const override;
    void setFrameWindowPlacement(const FrameWindowPlacement &placement) override;

    int currentSide() const override;
    bool isBackgroundImageMode(int side) const override;
    void switchBackgroundModeOff() override;
    void sendViewCommand(int commandId) override;
    int backgroundVisible(int side) const override;
    void setBackgroundVisible(int side, int visible) override;
    void initialUpdate() override;
    QString takeStartupFileName() override { return {}; }
    bool openProject(const QString &path) override;

private:
    void missing(QStringView what) const;

    DesignViewModel &m_view;
    DesignFileHost *m_printer;
    std::function<void()> m_initialUpdate;
    std::function<bool(const QString &)> m_openProject;
    FrameWindowPlacement m_placement;
};
