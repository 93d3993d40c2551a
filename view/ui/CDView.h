#pragma once

// The design view: one card side of the design at the view's zoom, with the rulers
// and status panes following the mouse, and mouse and keys handed to the current tool
// in design units. Painting goes through a back buffer and two panel surfaces made
// when the view's size changes, never while painting. It is the frame's design view
// port (commands, clipboard, ruler values) and the tools' view.

#include "foundation/commands/CommandRouter.h"
#include "view/DesignViewPort.h"

#include "view/ContextMenuModel.h"
#include "view/EditDataCommand.h"
#include "view/ToolCursor.h"
#include "view/ToolViewHost.h"
#include "view/printing/MagEncodingCommand.h"
#include "view/ui/CFieldDlg.h"

#include "document/CardRenderer.h"

#include <QAbstractScrollArea>
#include <QPointer>
#include <QImage>
#include <QList>
#include <QPolygon>

#include <array>
#include <functional>

class CToolBase;
class FieldCommandProject;
class DesignViewModel;
class FrameServices;
class QMenu;
class QShortcut;

class CDView : public QAbstractScrollArea, public DesignViewPort, public ToolViewHost
{
    Q_OBJECT

public:
    explicit CDView(DesignViewModel &model, QWidget *parent = nullptr);
    ~CDView() override;

    DesignViewModel &model() const { return m_model; }
    void setFrameServices(FrameServices *frame);
    // Shortcuts, Delete and the context menu's choice run through the router.
    void setRouter(CommandRouter *router) { m_router = router; }
    // The design's project kind (1 design only) decides the context menu's field items.
    void setProjectKind(std::function<int()> kind) { m_projectKind = std::move(kind); }
    // Runs a built context menu; by default it pops up at the cursor. Tests read it.
    void setMenuRunner(std::function<void(QMenu &, const ContextMenuModel &)> run) { m_runMenu = std::move(run); }
    // Runs the data entry of Edit Data; by default the modal "Input Data" dialog.
    void setDataEntryRunner(EditDataCommand::Runner run) { m_runDataEntry = std::move(run); }

    // A loaded or new design: printer, sides, defaults (the model), then masks,
    // surfaces, zoom and the frame's placement.
    void OnInitialUpdate();
    // Rebuilds the media masks from the design's printer settings.
    void ReCreateMask();
    void SetToolCursor(int mode, int hit, int handle);
    ToolCursor::Shape toolCursorShape() const { return m_cursorShape; }

    // The card's top-left corner in client pixels at the present zoom and size.
    POINT cardOriginClient() const;
    // A client point in design units (scroll position and card origin removed).
    POINT clientToDesign(const QPoint &client) const;

    // DesignViewPort
    QWidget *widget() override { return this; }
    void attachFrame(FrameServices &frame, CommandRouter &router) override;
    int currentPageRibbonType() const override;
    bool galleryChosen(int galleryId, int itemId) override;
    const CommandMap *commands() override { return &m_commands; }
    void clipboardChanged() override;
    int zoom() const override;
    POINT scrollOrigin() const override;
    int resolutionX() const override { return 300; }
    int resolutionY() const override { return 300; }
    RECT selectionBounds() const override;
    POINT toLogical(POINT client) const override;
    void OnGridNotify(int code, int itemId, const QString &text, const GridEdits::GridConstraints &pane) override;
    // The field manager: a new one in place of an open one (its position kept).
    void OpenFieldDlg();
    CFieldDlg *fieldManager() const { return m_fieldDlg; }
    // The project's card table, which renamed fields keep their bindings in.
    void setFieldTable(FieldTable *table) { m_fieldTable = table; }
    // The open project the field commands check and read fields from; without one they
    // work on the design alone and the add-field dialog does not open.
    void setFieldProject(FieldCommandProject *project) { m_fieldProject = project; }
    void reopenFieldManager() override;
    // Add Field (1146): a new field and its column(s), connected to the selection.
    void OnAddField();
    // A field chosen from the context menu (40000 + n, or 1135-1145 for none) for the
    // first selected element; the design is saved and its fields read again.
    void OnConnectFieldCommand(int command);
    // The add-field dialog's new field to the first selected element; its kind
    // (FieldUsage bit), 0 when nothing was connected.
    int ConnectFieldToSelection(const QString &name);

    // ToolViewHost
    void captureMouse() override;
    void releaseMouse() override;
    bool altKeyDown() const override;
    POINT cursorClientPosition() const override;
    POINT cardOrigin() const override { return cardOriginClient(); }
    POINT scrollPositionInDesign() const override;
    QSize cardSize() const override;
    FrameServices *frameServices() const override { return m_frame; }
    void showObjectContextMenu(POINT design) override;
    DesignViewModel *toolModel() const override { return &m_model; }
    void sendCommand(int command) override { route(command); }
    void setToolCursor(int mode, int hit, int handle) override { SetToolCursor(mode, hit, handle); }
    void setDrawingCursor() override;

    const CardRenderer::MediaMasks &masks(int side) const { return m_masks[std::size_t(side & 3)]; }

protected:
    // The object property dialog's applies arrive as window messages.
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    // Files dropped on the card: pictures are placed, other files opened by the frame.
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    using ToolButtonHandler = void (CToolBase::*)(unsigned, POINT);
    // A button message to the current tool's handler of that button, in design units.
    void routeButton(QMouseEvent *event, ToolButtonHandler left, ToolButtonHandler right);
    void addCommands();
    void addShortcuts();
    void addPropertyCommands();
    void runShortcut(int command);
    void UpdateScrollSizes();
    void makeSurfaces();
    void paintCard(QPainter &painter);
    void drawGrid(QPainter &painter, const QTransform &toDevice);
    void drawRubberBand(QPainter &painter, const QTransform &toDevice);
    void placeFrame();
    void route(int command);
    // Saves the design to its file; on success the project reads its fields again, the
    // design is marked modified and redrawn. False when either failed.
    bool saveAndReadFields();

    DesignViewModel &m_model;
    FrameServices *m_frame = nullptr;
    CommandRouter *m_router = nullptr;
    CommandMap m_commands;
    // The view's New, Open, Save and Print keys, left to a frame once it is attached.
    QList<QShortcut *> m_fileShortcuts;
    std::function<int()> m_projectKind;
    std::function<void(QMenu &, const ContextMenuModel &)> m_runMenu;
    EditDataCommand::Runner m_runDataEntry;
    // Where the immediate magnetic encoding prints its document: a card job of the spooler.
    CardJobMagneticPrint m_cardJobPrint;
    QImage m_back;
    CardRenderer::PanelSurfaces m_surfaces;
    QPolygon m_gridDots;
    std::array<CardRenderer::MediaMasks, 4> m_masks;
    ToolCursor::Shape m_cursorShape = ToolCursor::Arrow;
    // The modifiers of the input event being handled: Alt as the event saw it.
    Qt::KeyboardModifiers m_eventModifiers;
    QPointer<CFieldDlg> m_fieldDlg;
    FieldTable *m_fieldTable = nullptr;
    FieldCommandProject *m_fieldProject = nullptr;
};
