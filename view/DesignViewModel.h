#pragma once

// The design view's state and the commands that change it, without a window: the
// current side with each side's panel mask and current panel, background editing, the
// zoom, the grid and redraw lock, the drawing defaults, the panel commands, display
// toggles, tool choice and option switches, and the initial update of a loaded design.
// The view widget (ui/CDView) paints from it and routes input to the tools.

#include "document/editing/EditingHost.h"

#include "platform/win/WinTypes.h"

#include <QSize>
#include <QString>

#include <array>
#include <functional>

class CDDoc;
class CUndo;
class CWObj;
class DesignDriverSettings;
class DesignPrinterLookup;
class DocDevMode;
class DesignState;
class DeviceEnvironment;
class FrameServices;

// The fields manager window of the view, when it exists.
class FieldManagerPort
{
public:
    virtual ~FieldManagerPort();
    virtual bool isOpen() const = 0;
    virtual void rebuildList() = 0;
    virtual void appendBlankRow() = 0;
    virtual void updateFieldIcons() = 0;
};

// What new objects take: a continuous black line one unit wide, filled light blue.
struct DefaultFormat {
    DrawingDefaults drawing{1, RGB(0, 0, 0), RGB(199, 217, 255), 0};
    std::uint16_t lineStyle = 0;
    std::int32_t fill = 1;
    TextDefaults text;
    int barcodeOption = 0;
    int textOption = 0;
};

namespace ViewCommandIds {
inline constexpr int PanelColour = 1293, PanelBlack = 1291, PanelOverlay = 1295, PanelFluorescent = 1297;
inline constexpr int ShowColour = 1445, ShowBlack = 1446, ShowOverlay = 1447, ShowFluorescent = 1448;
inline constexpr int Grid = 1450, Snap = 1320, Rulers = 1461, OverlayInvert = 1458, FluorescentInvert = 1459;
inline constexpr int Zoom75 = 1480, Zoom100 = 1476, Zoom200 = 1477, Zoom300 = 1478, Zoom400 = 1479,
                     ZoomFit = 1481, ZoomEdit = 1484, ZoomIn = 1485, ZoomOut = 1486;
inline constexpr int Side0 = 1449, Side1 = 1444, Side2 = 1457, Side3 = 1456;
inline constexpr int ToolSelect = 1440, ToolGallery = 1161;
inline constexpr int BarcodeFitWidth = 1309, TextDrawAll = 1310, TextWrap = 2421;
inline constexpr int Delete = 1086, Bold = 1276, Italic = 1277, Underline = 1278;
inline constexpr int EditData = 1097, ObjectProperties = 1100, ImagePicture = 1089;
inline constexpr int LaserSetup = 1317;
// The context menu's Properties item.
inline constexpr int ObjectPropertiesMenu = 1184;
// The draw tool's shape kinds 0 to 7, in order.
inline constexpr std::array<int, 8> DrawTools{1438, 1439, 1429, 1431, 1430, 1441, 1425, 1426};
} // namespace ViewCommandIds

class DesignViewModel
{
public:
    DesignViewModel(CDDoc &doc, CUndo &undo, DesignPrinterLookup &printers, DesignDriverSettings &driver,
                    DeviceEnvironment &environment);

    void setFrame(FrameServices *frame) { m_frame = frame; }
    FrameServices *frame() const { return m_frame; }
    void setDriverSettings(DesignDriverSettings &driver) { m_driver = &driver; }
    DesignDriverSettings &driverSettings() const { return *m_driver; }
    DeviceEnvironment &deviceEnvironment() const { return m_environment; }
    void setFieldManager(FieldManagerPort *fields) { m_fields = fields; }
    // The field manager's icons follow a change of the design's objects, when it is open.
    void refreshFieldIcons();
    // A binding changed: the field manager, when open, lists the fields afresh.
    void refreshFieldList();
    // What the clipboard and the editing commands ask of the view and the document.
    void setEditingHost(EditingHost *host) { m_editingHost = host; }
    EditingHost *editingHost() const { return m_editingHost; }
    // The widget's repaint, and its scroll sizes after a zoom change.
    void setRepaint(std::function<void()> repaint) { m_repaint = std::move(repaint); }
    void setZoomApplied(std::function<void()> applied) { m_zoomApplied = std::move(applied); }

    CDDoc &document() const { return m_doc; }
    CUndo &undo() const { return m_undo; }
    DesignState &state() const;

    // Sides and panels.
    int currentSide() const { return m_currentSide; }
    std::array<int, 4> SidePanelMask{};
    std::array<int, 4> SideCurrentPanel{1, 1, 1, 1};
    std::array<int, 4> BackgroundEditMode{};
    std::array<int, 4> BackgroundShown{};
    // The panels the printer setting offers on the side (1, 2, 4, 8 OR-ed).
    int allowedPanels(int side) const;
    bool panelOffered(int panel) const { return (allowedPanels(m_currentSide) & panel) != 0; }
    // False (nothing changes) for a side the design does not use.
    bool SetCurrentSide(int side, int panelMask, int panel, bool redraw);
    // Background editing on side 0 or side 1 locks the editing commands.
    bool backgroundLock() const { return BackgroundEditMode[0] || BackgroundEditMode[1]; }
    void SetBackgroundMode(int side, bool on);

    // Redraw and document state.
    int RedrawLock = 0;
    int ShowGrid = 1;
    bool initialised = false;
    // Invalidates the whole view unless RedrawLock is set.
    void fullRedraw();
    bool isModified() const { return m_modified; }
    void SetModifiedFlag(bool modified = true) { m_modified = modified; }

    // Zoom: percent in effect, from a preset (75 ... 400, -1 fit, or typed).
    int zoomPercent() const { return m_zoom; }
    void setClientSize(const QSize &client) { m_client = client; }
    QSize clientSize() const { return m_client; }
    QSize cardSize() const;
    void setZoom(int preset);
    void zoomFromBox();
    void zoomIn();
    void zoomOut();
    // The check mark of a zoom preset command.
    bool zoomChecked(int preset) const;

    // Panel commands, display switches, tools and option switches.
    void MoveSelectionToPanel(int panel);
    bool selectionHasOnlyPanel(int panel) const;
    void TogglePanelShown(int panel);
    void ToggleInvert(bool overlay);
    void ToggleSnap();
    void ToggleGrid();
    void ToggleRulers();
    void ChooseTool(int commandId);
    // The ribbon gallery: choosing the active tool's own item again ends drawing.
    void OnToolGallery(int itemId);
    // The active draw tool's shape kind, -1 for the select tool.
    int activeShapeKind() const;
    void ToggleBarcodeFitWidth();
    void ToggleTextMode(int mode);
    // The first selected barcode or text, for the switches' states.
    CWObj *firstSelectedOfType(int objectType) const;

    DefaultFormat defaults;

    // Steps of a newly loaded or created design: printer, settings, sides, defaults,
    // panel terms. The window placement steps are the widget's.
    void OnInitialUpdate();
    QString currentPrinterName() const { return m_printerName; }

private:
    void findDesignPrinter(QString &name, bool &found);
    void applyPrinter(const QString &name, int deviceType, DocDevMode &copy);
    void afterZoom();

    CDDoc &m_doc;
    CUndo &m_undo;
    FrameServices *m_frame = nullptr;
    DesignPrinterLookup &m_printers;
    DesignDriverSettings *m_driver; // never null; tests put a scripted driver in its place
    DeviceEnvironment &m_environment;
    FieldManagerPort *m_fields = nullptr;
    EditingHost *m_editingHost = nullptr;
    std::function<void()> m_repaint;
    std::function<void()> m_zoomApplied;
    int m_currentSide = 0;
    int m_zoom = 100;
    QSize m_client{1032, 656};
    bool m_modified = false;
    QString m_printerName;
    // The device type applied from the printer's driver; -1 when none was.
    int m_applied = -1;
};
