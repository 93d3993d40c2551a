/*
 * Shows one side of the card in a scrolling widget and turns Qt's mouse, key, wheel, drop and menu
 * events into calls on the current drawing tool, the design model or the command map. Input
 * positions pass through clientToDesign before a tool sees them; painting goes the other way, from
 * the model through paintCard into a back image and then to the viewport. Menu choices and
 * shortcuts go through route, which hands the command number to the router, while addCommands
 * holds the actions and the enabled and checked rules. The current tool, zoom preset and paste
 * point live in ViewGlobals and not in the view. OnInitialUpdate has to run once the widget
 * exists, since it registers the view, loads the masks and sets the first zoom; the frame may be
 * absent, so its uses are guarded.
 */
#include "CDView.h"

#include "printer/ui/CLaserConfDlg.h"

#include "printer/CDocDevManager.h"
#include "printer/design/DesignPrinters.h"
#include "view/CToolBase.h"
#include "view/DesignViewModel.h"
#include "view/EditCommandMap.h"
#include "view/FieldCommandProject.h"
#include "view/FieldManagerRules.h"
#include "view/FrameServices.h"
#include "view/GridEdits.h"
#include "view/PictureDrop.h"
#include "view/PictureFileCommands.h"
#include "view/SaveAsCommand.h"
#include "view/SelectTool.h"
#include "view/ViewGlobals.h"
#include "view/ViewOptionCommands.h"
#include "view/ZoomRules.h"
#include "view/printing/LaserModeCommand.h"
#include "view/printing/PageBitmapCommand.h"
#include "view/ui/CFieldDlg.h"
#include "view/ui/CInputValueDlg.h"
#include "view/ui/CPrintDesignDlg.h"
#include "view/ui/CPrintSetupDlg.h"

#include "database/NewDesignField.h"
#include "database/ui/CAddNewFieldDlg.h"
#include "foundation/controls/ui/DialogRunner.h"
#include "foundation/texts/MessageBoxes.h"

#include <optional>
#include "view/ui/ImageCommandMap.h"
#include "view/ui/ObjectPropertiesCommand.h"

#include "document/CGBar.h"
#include "document/CGBase.h"
#include "document/CGFld.h"
#include "document/CGImg.h"
#include "document/CGTxt.h"
#include "document/CWObj.h"
#include "document/DesignState.h"
#include "document/FieldList.h"
#include "document/designfile/CDDoc.h"

#include "foundation/ProgramLog.h"
#include "foundation/controls/ui/MenuBuilder.h"
#include "platform/win/WindowMessage.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QShortcut>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <iterator>

using namespace ViewCommandIds;

// The cursor pictures live in this static library.
static void initCursorResources()
{
    // Q_INIT_RESOURCE may not be used inside a namespace, so this function stays at global scope.
    // Without the call the linker can drop the resources of a static library, and cursorFor would
    // find no pictures.
    Q_INIT_RESOURCE(cursors);
}

namespace {

// The view's accelerators: key, command. F6 and Shift+F6 (next and previous pane) are
// the frame's, so they also leave a pane that is not the view.
struct Accelerator {
    QKeyCombination keys;
    int command;
};
// Several keys may share a command: Ctrl+Insert and Ctrl+C both run 57634. addShortcuts makes one
// QShortcut for each row.
const Accelerator Accelerators[] = {
    {Qt::CTRL | Qt::Key_A, 57642},         {Qt::CTRL | Qt::Key_B, 1417},         {Qt::CTRL | Qt::Key_C, 57634},
    {Qt::CTRL | Qt::Key_I, 1423},          {Qt::CTRL | Qt::Key_N, 57600},        {Qt::CTRL | Qt::Key_O, 57601},
    {Qt::CTRL | Qt::Key_P, 57607},         {Qt::CTRL | Qt::Key_S, 57603},        {Qt::CTRL | Qt::Key_U, 1424},
    {Qt::CTRL | Qt::Key_V, 57637},         {Qt::ALT | Qt::Key_Backspace, 57643}, {Qt::SHIFT | Qt::Key_Delete, 57635},
    {Qt::CTRL | Qt::Key_Insert, 57634},
    {Qt::SHIFT | Qt::Key_Insert, 57637},   {Qt::ALT | Qt::Key_Return, 1100},     {Qt::CTRL | Qt::Key_X, 57635},
    {Qt::CTRL | Qt::Key_Y, 57644},         {Qt::CTRL | Qt::Key_Z, 57643},        {QKeyCombination(Qt::Key_F1), 1163},
    {Qt::CTRL | Qt::Key_F, 2438},
};
// New, Open, Save and Print: inside a frame, the frame's own keys run them wherever the
// focus is, so the view leaves them to it (two shortcuts of one key would cancel out).
constexpr int FrameFileCommands[] = {57600, 57601, 57603, 57607};
// Bold, italic and underline also run the formatting commands.
const std::pair<int, int> FormatFollowUps[] = {{1417, Bold}, {1423, Italic}, {1424, Underline}};

const std::pair<int, int> SideCommands[] = {{Side0, 0}, {Side1, 1}, {Side2, 2}, {Side3, 3}};
const std::pair<int, int> ZoomCommands[] = {{Zoom75, 75},   {Zoom100, 100}, {Zoom200, 200},
                                            {Zoom300, 300}, {Zoom400, 400}, {ZoomFit, ZoomRules::Fit}};
// The Panel values are bits, tested with & against SidePanelMask, so several panels can be shown
// at once.
const std::pair<int, int> PanelCommands[] = {
    {PanelColour, Panel::Colour}, {PanelBlack, Panel::Black}, {PanelOverlay, Panel::Overlay},
    {PanelFluorescent, Panel::Fluorescent}};
const std::pair<int, int> ShowPanelCommands[] = {
    {ShowColour, Panel::Colour}, {ShowBlack, Panel::Black}, {ShowOverlay, Panel::Overlay},
    {ShowFluorescent, Panel::Fluorescent}};

// Cursors: the system shapes and the program's own pictures with their hot spots.
Qt::CursorShape systemShape(ToolCursor::Shape shape)
{
    switch (shape) {
    case ToolCursor::SizeAll: return Qt::SizeAllCursor;
    case ToolCursor::SizeWE: return Qt::SizeHorCursor;
    case ToolCursor::SizeNWSE: return Qt::SizeFDiagCursor;
    case ToolCursor::SizeNESW: return Qt::SizeBDiagCursor;
    case ToolCursor::Cross: return Qt::CrossCursor;
    case ToolCursor::SizeNS: return Qt::SizeVerCursor;
    case ToolCursor::IBeam: return Qt::IBeamCursor;
    case ToolCursor::NoEntry: return Qt::ForbiddenCursor;
    default: return Qt::ArrowCursor;
    }
}

// A shape with a nonzero resource id uses its picture, with the hot spot in the middle: a 32 pixel
// wide picture points at x 16. A picture that fails to load falls through to systemShape, which
// gives the arrow for shapes it does not list.
QCursor cursorFor(ToolCursor::Shape shape)
{
    if (const int id = ToolCursor::resourceId(shape)) {
        const QPixmap picture(QStringLiteral(":/view/cursors/%1.png").arg(id));
        if (!picture.isNull())
            return QCursor(picture, picture.width() / 2, picture.height() / 2);
    }
    return QCursor(systemShape(shape));
}

// Alt has no flag here; a tool asks altKeyDown for it. The key handlers pass Qt::NoButton, so
// their flags carry Shift and Control only.
unsigned mouseFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    unsigned flags = 0;
    if (buttons & Qt::LeftButton)
        flags |= MouseFlags::LeftButton;
    if (buttons & Qt::RightButton)
        flags |= MouseFlags::RightButton;
    if (buttons & Qt::MiddleButton)
        flags |= MouseFlags::MiddleButton;
    if (modifiers & Qt::ShiftModifier)
        flags |= MouseFlags::Shift;
    if (modifiers & Qt::ControlModifier)
        flags |= MouseFlags::Control;
    return flags;
}

// Division that rounds down, where C++ rounds toward zero: floorDiv(-100, 200) is -1 and not 0.
// Positions left of or above the card need this, or they would share unit 0 with the card's first
// unit. The divisor must not be zero.
int floorDiv(long long a, long long b)
{
    long long q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return int(q);
}

// A null CurrentTool means the select tool, so the event handlers can call the result without a
// check.
CToolBase &currentTool()
{
    ViewGlobals &globals = ViewGlobals::instance();
    return globals.CurrentTool ? *globals.CurrentTool : globals.SelectTool();
}

} // namespace

CDView::CDView(DesignViewModel &model, QWidget *parent) : QAbstractScrollArea(parent), m_model(model)
{
    initCursorResources();
    setObjectName(QStringLiteral("DesignView"));
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking Qt sends moves only while a button is held, and the tools would get no
    // hover moves.
    viewport()->setMouseTracking(true);
    setAcceptDrops(true);
    // Qt no longer clears the viewport before a paint, so paintEvent must cover every pixel. It
    // does, because paintCard fills the whole area before it draws the card.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    setFrameShape(QFrame::NoFrame);
    m_model.setRepaint([this] { viewport()->update(); });
    // The scroll ranges depend on the zoom, so the model gets this callback to have them worked
    // out again. resizeEvent counts on it when it only calls setZoom for a fitted card.
    m_model.setZoomApplied([this] { UpdateScrollSizes(); });
    // Both runners are held as functions so that the menu and the data box can be run in another
    // way. A dismissed menu, or an entry without a command number, routes nothing.
    m_runMenu = [this](QMenu &menu, const ContextMenuModel &) {
        if (QAction *chosen = menu.exec(QCursor::pos()); chosen && chosen->data().isValid())
            route(chosen->data().toInt());
    };
    m_runDataEntry = [this](DataEntry &entry) {
        // The box starts from the entry's values and the entry is written only after acceptance,
        // so a cancelled box leaves it unchanged.
        CInputValueDlg dialog(entry.text, entry.zipCode, entry.zipEnabled, this);
        const int result = dialog.exec();
        // The box may have been opened from a ribbon or a menu: the keys (undo first)
        // go to the card again.
        window()->activateWindow();
        setFocus(Qt::OtherFocusReason);
        if (result != QDialog::Accepted)
            return false;
        entry.text = dialog.text();
        entry.zipCode = dialog.zipCode();
        return true;
    };
    addCommands();
    addShortcuts();
}

// The global pointer is cleared only if it still names this view; another view may have registered
// itself since.
CDView::~CDView()
{
    ViewGlobals &globals = ViewGlobals::instance();
    if (globals.ToolView == this)
        globals.ToolView = nullptr;
}

void CDView::setFrameServices(FrameServices *frame)
{
    m_frame = frame;
    m_model.setFrame(frame);
}

// Turns off the view's own file shortcuts, which addShortcuts collected, because the frame answers
// those keys from here on. Nothing in this class turns them on again.
void CDView::attachFrame(FrameServices &frame, CommandRouter &router)
{
    setFrameServices(&frame);
    setRouter(&router);
    for (QShortcut *shortcut : std::as_const(m_fileShortcuts))
        shortcut->setEnabled(false);
}

// The four sides form two pairs: sides 0 and 1 read the first ribbon setting, sides 2 and 3 the
// second.
int CDView::currentPageRibbonType() const
{
    const DocDevMode &record = m_model.state().DocDevModeRecord;
    return m_model.currentSide() < 2 ? record.pc1Ribbon() : record.pc2Ribbon();
}

// The tool gallery is handled here because its items are tools for the model; the other galleries
// belong to the edit commands, whose result tells whether the choice was taken.
bool CDView::galleryChosen(int galleryId, int itemId)
{
    if (galleryId != ToolGallery)
        return EditCommandMap::galleryChosen(m_model, galleryId, itemId);
    m_model.OnToolGallery(itemId);
    return true;
}

// Without a router the command is dropped silently, so shortcuts and menus do nothing until one is
// set.
void CDView::route(int command)
{
    if (m_router)
        m_router->route(command);
}

// Keeps to one field manager at a time. An old one gives up its position, is rejected and deleted,
// and only then is the new one built; a first opening has no position and is left to the window
// system. The manager sends its commands back through route and saves through the two callbacks
// set here.
void CDView::OpenFieldDlg()
{
    std::optional<QPoint> position;
    if (m_fieldDlg) {
        position = m_fieldDlg->pos();
        m_fieldDlg->reject();
        delete m_fieldDlg;
    }
    m_fieldDlg = new CFieldDlg(m_model, [this](int command) { route(command); }, this);
    m_fieldDlg->setAttribute(Qt::WA_DeleteOnClose);
    m_fieldDlg->setFieldTable(m_fieldTable);
    m_fieldDlg->setDesignSaver([this] { PictureFileCommands::SaveDesignAndRefresh(m_model); });
    m_fieldDlg->setConnectSaver([this] { saveAndReadFields(); });
    if (position)
        m_fieldDlg->move(*position);
    m_fieldDlg->show();
}

void CDView::reopenFieldManager()
{
    // A new manager in the new language, where the old one stood.
    if (m_fieldDlg && m_fieldDlg->isVisible())
        OpenFieldDlg();
}

namespace {

// The add-field dialog's side of the view.
class ViewNewField : public NewFieldView
{
public:
    ViewNewField(CDView &view, std::function<bool()> save) : m_view(view), m_save(std::move(save)) {}
    // The dialog knows the field by id, the connection goes by name. An id that is not in the
    // design's list gives 0, the same answer as a connection that was not made.
    int connectFieldToSelection(int fieldId) override
    {
        const CGFld *field = FieldList::find(m_view.model().state(), fieldId);
        return field ? m_view.ConnectFieldToSelection(field->name) : 0;
    }
    bool saveAndRedraw() override { return m_save(); }

private:
    CDView &m_view;
    std::function<bool()> m_save;
};

} // namespace

void CDView::OnAddField()
{
    // The dialog works on the project's database, so without a field project, or when its check
    // fails, nothing opens.
    if (!m_fieldProject || !m_fieldProject->checkProject(false))
        return;
    // The redraw follows a failed save as well, since the design in memory may already have
    // changed; the dialog gets the save result itself. Both the view object and this lambda
    // outlive the dialog, which runs to its end below.
    ViewNewField view(*this, [this] {
        const bool saved = PictureFileCommands::SaveDesign(m_model);
        m_model.fullRedraw();
        return saved;
    });
    CAddNewFieldDlg dialog(m_fieldProject->database(), m_model.state(), view, this);
    DialogRunner<CAddNewFieldDlg>::exec(dialog);
}

void CDView::OnConnectFieldCommand(int command)
{
    // Without a project the operator is offered one; the connection is made either way.
    if (m_fieldProject)
        m_fieldProject->checkProject(true);
    // Both command ranges registered in addCommands arrive here, and the rules turn the number
    // into a field id. An empty result means that the number stands for no field; an id that
    // connects nothing also ends here, before any save.
    const std::optional<std::int32_t> fieldId = FieldManagerRules::fieldOfCommand(m_model.state(), command);
    if (!fieldId || !FieldManagerRules::connectSelection(m_model, *fieldId))
        return;
    m_model.refreshFieldIcons();
    saveAndReadFields();
}

// Changes the design in memory and marks it modified but does not save it, unlike
// OnConnectFieldCommand. The add-field dialog asks for the save separately through saveAndRedraw.
// A result of 0 means nothing was connected, and then neither the icons nor the flag are touched.
int CDView::ConnectFieldToSelection(const QString &name)
{
    const int kind = FieldManagerRules::connectFieldToSelection(m_model, name);
    if (kind != 0) {
        m_model.refreshFieldIcons();
        m_model.SetModifiedFlag(true);
        m_model.fullRedraw();
    }
    return kind;
}

// The order of the test matters: the save comes first, and if it fails refreshFieldInfo is not
// called. Without a field project the save alone decides the result. The card is redrawn on both
// ways out.
bool CDView::saveAndReadFields()
{
    CDDoc &doc = m_model.document();
    // A failed save keeps the connection in memory; the fields are not read again.
    if (!doc.OnSaveDocument(doc.pathName()) || (m_fieldProject && !m_fieldProject->refreshFieldInfo())) {
        m_model.fullRedraw();
        return false;
    }
    m_model.SetModifiedFlag(true);
    m_model.fullRedraw();
    return true;
}

// Fills the command map that the router and the menus draw on. An entry has an action and, where
// its state can change, an update that sets enabled and checked when asked; the updates read the
// model each time, so no state is copied here.
void CDView::addCommands()
{
    // Capturing m by reference binds the lambdas to the model itself and not to this local name,
    // so they stay good after the function returns, for as long as the model lives.
    DesignViewModel &m = m_model;
    EditCommandMap::add(m_commands, m, this);
    constexpr int FieldManagerCommand = 1314;
    constexpr int ReopenFieldManagerCommand = 1148;
    constexpr int AddFieldCommand = 1146;
    m_commands.add(
        FieldManagerCommand,
        [this] {
            // With no field project attached the manager opens directly; with one, its check has
            // to succeed first.
            if (!m_fieldProject || m_fieldProject->checkProject(false))
                OpenFieldDlg();
        },
        [&m](CommandState &s) { s.enabled = !m.backgroundLock(); });
    m_commands.add(ReopenFieldManagerCommand, [this] {
        if (!m_fieldProject || m_fieldProject->checkProject(true))
            OpenFieldDlg();
    });
    m_commands.add(AddFieldCommand, [this] { OnAddField(); });
    m_commands.addRange(FieldManagerRules::FirstNoFieldCommand, FieldManagerRules::LastNoFieldCommand,
                        [this](int id) { OnConnectFieldCommand(id); });
    m_commands.addRange(FieldManagerRules::FirstFieldCommand, FieldManagerRules::LastFieldCommand,
                        [this](int id) { OnConnectFieldCommand(id); });
    addPropertyCommands();
    for (const auto &[id, preset] : ZoomCommands) {
        // A structured binding cannot be captured by a lambda in C++17, hence the plain copy. The
        // loops below do the same. The copy is captured by value because the loop variable is gone
        // when the command runs.
        const int p = preset;
        m_commands.add(id, [&m, p] { m.setZoom(p); }, [&m, p](CommandState &s) { s.checked = m.zoomChecked(p); });
    }
    m_commands.add(ZoomEdit, [&m] { m.zoomFromBox(); },
                   [&m](CommandState &s) { s.checked = m.zoomChecked(ZoomEdit); });
    m_commands.add(ZoomIn, [&m] { m.zoomIn(); });
    m_commands.add(MagEncodingCommand::CommandId,
                   [this, &m] { MagEncodingCommand::OnMagEncoding(m.state(), &m_cardJobPrint); });
    m_commands.add(ZoomOut, [&m] { m.zoomOut(); });

    for (const auto &[id, side] : SideCommands) {
        const int n = side;
        m_commands.add(
            id,
            [this, &m, n] {
                const auto i = std::size_t(n);
                // The mask and current panel stored for the target side are passed along, so a
                // side change brings that side's panels with it and not those of the side being
                // left.
                m.SetCurrentSide(n, m.SidePanelMask[i], m.SideCurrentPanel[i], true);
                if (m_frame)
                    m_frame->updatePanelTerms();
            },
            [&m, n](CommandState &s) {
                s.checked = m.currentSide() == n;
                s.enabled = m.state().SideInUse[std::size_t(n)] && !m.backgroundLock();
            });
    }

    for (const auto &[id, panel] : PanelCommands) {
        const int p = panel;
        // The background lock blocks a move to the overlay or fluorescent panel but not to colour
        // or black. Showing and hiding panels, further down, is blocked for all four.
        const bool lockable = p == Panel::Overlay || p == Panel::Fluorescent;
        m_commands.add(id, [&m, p] { m.MoveSelectionToPanel(p); },
                       [&m, p, lockable](CommandState &s) {
                           s.enabled = m.panelOffered(p) && !(lockable && m.backgroundLock());
                           s.checked = m.selectionHasOnlyPanel(p);
                       });
    }
    for (const auto &[id, panel] : ShowPanelCommands) {
        const int p = panel;
        m_commands.add(id, [&m, p] { m.TogglePanelShown(p); },
                       [&m, p](CommandState &s) {
                           s.enabled = m.panelOffered(p) && !m.backgroundLock();
                           // Reads the mask of the current side, so the tick can change with the
                           // side: with only colour and black set there, the overlay entry is
                           // unticked.
                           s.checked = (m.SidePanelMask[std::size_t(m.currentSide())] & p) != 0;
                       });
    }

    m_commands.add(Grid, [&m] { m.ToggleGrid(); }, [&m](CommandState &s) { s.checked = m.ShowGrid != 0; });
    // Snap is a program-wide setting in ViewGlobals, while the grid flag belongs to this model.
    // The ruler tick asks the frame and stays off without one.
    m_commands.add(Snap, [&m] { m.ToggleSnap(); },
                   [](CommandState &s) { s.checked = ViewGlobals::instance().SnapToGrid; });
    m_commands.add(Rulers, [&m] { m.ToggleRulers(); },
                   [this](CommandState &s) { s.checked = m_frame && m_frame->rulersVisible(); });
    m_commands.add(OverlayInvert, [&m] { m.ToggleInvert(true); },
                   [&m](CommandState &s) {
                       s.enabled = m.panelOffered(Panel::Overlay) && !m.backgroundLock();
                       s.checked = m.state().OverlayPanelFlag != 0;
                   });
    m_commands.add(FluorescentInvert, [&m] { m.ToggleInvert(false); },
                   [&m](CommandState &s) {
                       s.enabled = m.panelOffered(Panel::Fluorescent) && !m.backgroundLock();
                       s.checked = m.state().FluorescentPanelFlag != 0;
                   });

    // A negative shape kind means no drawing tool is active, which is when the select tool shows
    // as chosen.
    m_commands.add(ToolSelect, [&m] { m.ChooseTool(ToolSelect); },
                   [&m](CommandState &s) { s.checked = m.activeShapeKind() < 0; });
    // The drawing-tool gallery is offered where its tools are; its items come through
    // galleryChosen.
    m_commands.addUpdate(ToolGallery, [&m](CommandState &s) { s.enabled = !m.backgroundLock(); });
    // The position in DrawTools is also the shape kind that activeShapeKind reports, so a change
    // in the order of that table moves the ticks to other tools.
    for (std::size_t kind = 0; kind < DrawTools.size(); ++kind) {
        const int id = DrawTools[kind];
        m_commands.add(id, [&m, id] { m.ChooseTool(id); },
                       [&m, kind](CommandState &s) {
                           s.enabled = !m.backgroundLock();
                           s.checked = m.activeShapeKind() == int(kind);
                       });
    }

    m_commands.add(EditData, [this] {
        // A tool may still hold the mouse grab when this command runs. The grab is let go first,
        // or the viewport would keep the clicks meant for the data box.
        releaseMouse();
        EditDataCommand::run(m_model, m_runDataEntry);
    });
    m_commands.add(LaserSetup, [this] { LaserSetupDialog::run(this); });
    m_commands.add(SaveAsCommand::SaveAs, [this] { SaveAsCommand::run(m_model, this); });
    m_commands.add(DesignPrintCommand::PrintDesign, [this] { PrintDesignDialog::run(m_model, this, m_frame); });
    m_commands.add(PrinterSettingCommand::PrintSetup, [this] {
        // A change in the print setup can change the media masks that this view caches, so they
        // are fetched again before the frame updates its panel terms. The command is disabled
        // while the current side is in background edit mode.
        PrintSetupDialog::run(m_model, this, [this] {
            ReCreateMask();
            if (m_frame)
                m_frame->updatePanelTerms();
        });
    }, [&m](CommandState &s) { s.enabled = m.BackgroundEditMode[std::size_t(m.currentSide())] == 0; });
    m_commands.add(PageBitmapCommand::SavePageBitmaps, [this] { PageBitmapCommand::OnSavePageBitmaps(m_model, this); });
    m_commands.add(LaserModeCommand::LaserMode, [&m] { LaserModeCommand::run(m); },
                   [&m](CommandState &s) { s.checked = m.state().LaserDesignFlag != 0; });

    m_commands.add(BarcodeFitWidth, [&m] { m.ToggleBarcodeFitWidth(); }, [&m](CommandState &s) {
        CWObj *bar = m.firstSelectedOfType(ObjectType::Barcode);
        s.enabled = bar != nullptr;
        // The cast relies on firstSelectedOfType having returned a barcode object. Bit 0x2 of its
        // flags is the fit-width state.
        s.checked = bar && (static_cast<const CGBar *>(bar->element())->flags & 0x2);
    });
    // The draw mode sits in the low four bits of textOptions and the rest must be masked off: a
    // value of 0x25 gives 5, so the wrap entry is ticked. The first selected text object speaks
    // for the whole selection.
    for (const auto &[id, mode] : {std::pair{TextDrawAll, 4}, std::pair{TextWrap, 5}}) {
        const int md = mode;
        m_commands.add(id, [&m, md] { m.ToggleTextMode(md); }, [&m, md](CommandState &s) {
            CWObj *text = m.firstSelectedOfType(ObjectType::Text);
            s.enabled = text != nullptr;
            s.checked = text && int(static_cast<const CGTxt *>(text->element())->textOptions & 0xF) == md;
        });
    }
}

void CDView::addShortcuts()
{
    for (const Accelerator &a : Accelerators) {
        auto *shortcut = new QShortcut(QKeySequence(a.keys), this);
        // Limits the keys to the time when the focus is in the view or one of its children, so
        // they do not fire while the operator types in another pane.
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        const int command = a.command;
        connect(shortcut, &QShortcut::activated, this, [this, command] { runShortcut(command); });
        if (std::find(std::begin(FrameFileCommands), std::end(FrameFileCommands), command) != std::end(FrameFileCommands))
            m_fileShortcuts.append(shortcut);
    }
}

// Ctrl+B routes 1417 and then Bold, in that order; a command that is not in FormatFollowUps is
// routed once.
void CDView::runShortcut(int command)
{
    route(command);
    for (const auto &[accelerated, followUp] : FormatFollowUps)
        if (accelerated == command)
            route(followUp);
}

// The client size goes to the model before the zoom, as in resizeEvent, because a fit preset is
// worked out from the size of the window. The view also registers itself as ToolView here, which
// the destructor undoes.
void CDView::OnInitialUpdate()
{
    m_model.OnInitialUpdate();
    ViewGlobals::instance().ToolView = this;
    ReCreateMask();
    m_model.setClientSize(viewport()->size());
    m_model.setZoom(ViewGlobals::instance().ZoomPreset);
    makeSurfaces();
    placeFrame();
}

// Caches the media masks of all sides for paintCard, so that painting need not ask the device
// environment. The cache does not follow the printer by itself: whoever changes the printer must
// call this again.
void CDView::ReCreateMask()
{
    DeviceEnvironment &environment = m_model.deviceEnvironment();
    for (int side = 0; side < CardSide::Count; ++side)
        m_masks[std::size_t(side)] = environment.mediaMasks(side);
}

// takeSkipPlacement stands first in the test below, so it is called whatever the project state is.
// An invalid saved rectangle, or a window without a screen, also leaves the frame where it is.
void CDView::placeFrame()
{
    // Without a project the design places the frame where the operator left it (the
    // project life cycle sets the skip flag when a project opens).
    if (!m_frame)
        return;
    // With a project open the frame stays where the operator has it.
    if (!m_frame->takeSkipPlacement() && g_docDevManager.m_open_state != CDocDevManager::Open) {
        QRect rect = m_frame->savedPlacementRect();
        if (rect.isValid() && window()->screen()) {
            const QRect area = window()->screen()->availableGeometry();
            // Only the saved size is used, cut to the work area and then centred. A saved 1200 by
            // 900 on a work area of 1920 by 1040 at 0,0 opens at 360,70. A work area less than 800
            // high cuts the height below the limit that follows, so there the window is always
            // maximised.
            rect.setSize(rect.size().boundedTo(area.size()));
            rect.moveCenter(area.center());
            // Too small a window, or one closed maximised, opens maximised.
            const bool maximise =
                rect.width() < 1000 || rect.height() < 800 || m_frame->savedPlacementMaximised();
            constexpr QStringView tag = u"CDView::OnInitialUpdate";
            Utils::WriteLog(tag, u"WINDOW SIZE - X : %d", rect.x());
            Utils::WriteLog(tag, u"WINDOW SIZE - Y : %d", rect.y());
            Utils::WriteLog(tag, u"WINDOW SIZE - width : %d", rect.width());
            Utils::WriteLog(tag, u"WINDOW SIZE - height : %d", rect.height());
            if (maximise)
                Utils::WriteLog(tag, u"WINDOW SIZE : MAXIMIZED");
            m_frame->placeFrame(rect, maximise);
        } else {
            m_frame->keepFramePlacement();
        }
    } else {
        m_frame->keepFramePlacement();
    }
    m_frame->activateFrame();
}

QSize CDView::cardSize() const
{
    return m_model.cardSize();
}

// Gives the card's top left corner in the viewport before scrolling. A card of 1000 units at 50
// percent takes 500 pixels and starts at 150 in a client 800 wide. A larger card starts at half
// the margin; UpdateScrollSizes adds the whole margin to the range, which leaves the other half at
// the far edge.
POINT CDView::cardOriginClient() const
{
    const QSize card = cardSize() * m_model.zoomPercent() / 100;
    const QSize client = viewport()->size();
    // Centred when the card fits; otherwise a margin, and the scroll range reaches it all.
    const auto axis = [](int clientLength, int cardLength) {
        return cardLength <= clientLength ? (clientLength - cardLength) >> 1 : ZoomRules::FitMargin / 2;
    };
    return POINT{axis(client.width(), card.width()), axis(client.height(), card.height())};
}

// Scrolling right or down moves the card left or up, so the bar values are subtracted. Painting
// and hit testing both start from this point and must keep doing so, or clicks would miss what is
// drawn.
POINT CDView::scrollOrigin() const
{
    const POINT origin = cardOriginClient();
    return POINT{origin.x - horizontalScrollBar()->value(), origin.y - verticalScrollBar()->value()};
}

// The inverse of the transform in paintCard. At 200 percent with the origin at 100, client x 151
// gives 51 * 100 / 200, which is design unit 25. The product is made in 64 bits so that it cannot
// overflow, and the zoom is held to at least 1 to keep the divisor from being zero.
POINT CDView::clientToDesign(const QPoint &client) const
{
    const POINT origin = scrollOrigin();
    const int zoom = std::max(1, m_model.zoomPercent());
    return POINT{floorDiv((long long)(client.x() - origin.x) * 100, zoom),
                 floorDiv((long long)(client.y() - origin.y) * 100, zoom)};
}

POINT CDView::toLogical(POINT client) const
{
    return clientToDesign(QPoint(client.x, client.y));
}

// Hundredths of a percent: 100 percent is returned as 10000.
int CDView::zoom() const
{
    return m_model.zoomPercent() * 100;
}

// The smallest rectangle around the selected objects, in design units, with right and bottom at
// position plus size. Deleted objects and those without an element are passed over; if none are
// left the result is all zeros.
RECT CDView::selectionBounds() const
{
    RECT bounds{0, 0, 0, 0};
    bool any = false;
    for (CWObj *obj : m_model.state().SelectionList) {
        if (obj->isDeleted() || !obj->element())
            continue;
        const CGBase &e = *obj->element();
        const RECT r{e.x, e.y, e.x + e.width, e.y + e.height};
        // The first rectangle is taken whole. A union that began with the zero rectangle would
        // always stretch to the card's origin.
        if (!any) {
            bounds = r;
            any = true;
        } else {
            bounds = RECT{std::min(bounds.left, r.left), std::min(bounds.top, r.top), std::max(bounds.right, r.right),
                          std::max(bounds.bottom, r.bottom)};
        }
    }
    return bounds;
}

void CDView::clipboardChanged()
{
    // Another program took the clipboard: pasting no longer follows our last copy.
    const QClipboard *clipboard = QGuiApplication::clipboard();
    if (clipboard && !clipboard->ownsClipboard())
        ViewGlobals::instance().resetPastePlacement();
}

void CDView::captureMouse()
{
    viewport()->grabMouse();
}

void CDView::releaseMouse()
{
    viewport()->releaseMouse();
}

// Answers from the modifiers that the button, move and key handlers store before they call the
// tool, so a tool that asks during such a call gets the state belonging to that event.
bool CDView::altKeyDown() const
{
    return m_eventModifiers & Qt::AltModifier;
}

POINT CDView::cursorClientPosition() const
{
    const QPoint p = viewport()->mapFromGlobal(QCursor::pos());
    return POINT{p.x(), p.y()};
}

// Bar values are pixels and are divided by the zoom: 150 pixels at 200 percent are 75 design
// units.
POINT CDView::scrollPositionInDesign() const
{
    const int zoom = std::max(1, m_model.zoomPercent());
    return POINT{horizontalScrollBar()->value() * 100 / zoom, verticalScrollBar()->value() * 100 / zoom};
}

// When the scaled card and its margin fit the client, the total equals the client size and the
// range becomes 0, which leaves nothing to scroll. Before the model is initialised there is
// nothing to measure and the call does nothing.
void CDView::UpdateScrollSizes()
{
    if (!m_model.initialised)
        return;
    const QSize card = cardSize() * m_model.zoomPercent() / 100;
    const QSize client = viewport()->size();
    const int totalW = std::max(client.width(), card.width() + ZoomRules::FitMargin);
    const int totalH = std::max(client.height(), card.height() + ZoomRules::FitMargin);
    horizontalScrollBar()->setRange(0, totalW - client.width());
    verticalScrollBar()->setRange(0, totalH - client.height());
    horizontalScrollBar()->setPageStep(client.width());
    verticalScrollBar()->setPageStep(client.height());
    horizontalScrollBar()->setSingleStep(std::max(1, totalW / 10));
    verticalScrollBar()->setSingleStep(std::max(1, totalH / 10));
    if (m_frame)
        m_frame->updateRulers();
}

void CDView::makeSurfaces()
{
    // Made again only for a new size or pixel ratio (the window moved to another screen).
    const qreal ratio = devicePixelRatioF();
    // The surfaces are counted in device pixels: an 800 by 600 viewport at a ratio of 1.5 needs
    // 1200 by 900. With the ratio set on the image, painters still work in viewport coordinates.
    const QSize size = viewport()->size() * ratio;
    if (!m_back.isNull() && m_back.size() == size && m_back.devicePixelRatio() == ratio)
        return;
    // An image of zero size is null in Qt and cannot be painted on, so a collapsed viewport still
    // gets one pixel.
    m_back = QImage(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    m_back.setDevicePixelRatio(ratio);
    m_surfaces.resize(size, ratio);
}

bool CDView::event(QEvent *event)
{
    // Window messages arrive wrapped in Qt events. One that the properties command takes stops
    // here; the others go on to the normal handling.
    if (WindowMessage *message = WindowMessage::from(event)) {
        if (ObjectPropertiesCommand::handleMessage(m_model, *message))
            return true;
    }
    return QAbstractScrollArea::event(event);
}

void CDView::addPropertyCommands()
{
    DesignViewModel &m = m_model;
    // One update shared by the two property commands, the ribbon's and the menu's numbers alike:
    // they need at least one type bit in the selection.
    const CommandMap::Update anyObject = [&m](CommandState &s) { s.enabled = m.state().SelectedTypeBits != 0; };
    for (int id : {ObjectProperties, ObjectPropertiesMenu})
        m_commands.add(id, [this] { ObjectPropertiesCommand::run(m_model, this, [this](int c) { route(c); }); },
                       anyObject);
    ImageCommandMap::add(m_commands, m, this);
    ViewOptionCommands::add(m_commands, [&m] { m.fullRedraw(); });
}

void CDView::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void CDView::dropEvent(QDropEvent *event)
{
    event->acceptProposedAction();
    QStringList paths;
    for (const QUrl &url : event->mimeData()->urls()) {
        // Addresses that are not local files are left out, so the list can be shorter than the
        // drop, or empty.
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    }
    // A picture placed during an open would land in the design the open replaces; during
    // other work the design must not change under it either.
    if (m_frame && m_frame->refuseDropWhileBusy(paths))
        return;
    // PictureDrop hands back the paths it did not take, and the frame opens those. Without a frame
    // they are ignored.
    const QStringList others = PictureDrop::drop(m_model, paths);
    if (!others.isEmpty() && m_frame)
        m_frame->openDroppedFiles(others);
}

void CDView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    makeSurfaces();
    m_model.setClientSize(viewport()->size());
    if (!m_model.initialised)
        return;
    // A fitted card gets a new zoom for the new size. With a fixed zoom only the scroll ranges and
    // the centring change, so those are updated and the card is redrawn.
    if (ViewGlobals::instance().ZoomPreset == ZoomRules::Fit) {
        m_model.setZoom(ZoomRules::Fit);
    } else {
        UpdateScrollSizes();
        m_model.fullRedraw();
    }
}

// The distances are not needed: nothing is shifted on the screen, and the redraw places the card
// from the new bar values in scrollOrigin.
void CDView::scrollContentsBy(int, int)
{
    m_model.fullRedraw();
    if (m_frame)
        m_frame->updateRulers();
}

void CDView::paintEvent(QPaintEvent *)
{
    makeSurfaces();
    // Each picture of the card brings the rulers and the position and size panes up
    // to the selection it shows (a move or resize repaints the card).
    if (m_frame)
        m_frame->updateRulers();
    {
        // The inner block ends the painter before the image is drawn to the viewport; the card
        // must be finished by then. Drawing off screen first keeps half-made pictures from
        // showing.
        QPainter painter(&m_back);
        paintCard(painter);
    }
    QPainter view(viewport());
    view.drawImage(0, 0, m_back);
}

void CDView::paintCard(QPainter &painter)
{
    const DesignState &state = m_model.state();
    const int side = m_model.currentSide();
    const auto s = std::size_t(side);
    painter.fillRect(QRect(QPoint(0, 0), viewport()->size()), palette().color(QPalette::Disabled, QPalette::WindowText));
    const POINT origin = scrollOrigin();
    // The shared origin is the one without scrolling, unlike the local one used for the transform.
    ViewGlobals::instance().CardOrigin = cardOriginClient();
    // Qt applies the later call first, so a point is scaled and then moved: with the origin at 50
    // and 200 percent, design x 10 lands at 70.
    QTransform toDevice;
    toDevice.translate(origin.x, origin.y);
    toDevice.scale(m_model.zoomPercent() / 100.0, m_model.zoomPercent() / 100.0);
    const QSize card = cardSize();

    // The renderer gets pointers to this view's masks and surfaces, which stay owned here.
    CardRenderer::SideView view;
    view.panelMask = m_model.SidePanelMask[s];
    view.screen = true;
    view.showBackground = m_model.BackgroundShown[s] != 0;
    view.masks = &m_masks[s];
    view.surfaces = &m_surfaces;
    CardRenderer::composeSide(painter, toDevice, state, side, view);

    painter.save();
    painter.setTransform(toDevice);
    // Border and a 5-unit drop shadow.
    painter.setPen(QPen(Qt::black, 0));
    painter.setBrush(Qt::NoBrush);
    // The outline runs one unit outside the left and top edges so that it does not cover the card.
    // A pen of width 0 is one pixel wide at any zoom.
    painter.drawPolyline(QPolygon({QPoint(-1, -1), QPoint(card.width(), -1), QPoint(card.width(), card.height()),
                                   QPoint(-1, card.height()), QPoint(-1, -1)}));
    // A QRect built from two points includes both corners, hence the point taken off. On a card of
    // 100 by 60 this strip covers x 5 to 104 and y 60 to 64; the next one covers x 100 to 104 and
    // y 5 to 59, so they meet without overlapping.
    painter.fillRect(QRect(QPoint(5, card.height()), QPoint(card.width() + 5, card.height() + 5) - QPoint(1, 1)),
                     Qt::black);
    painter.fillRect(QRect(QPoint(card.width(), 5), QPoint(card.width() + 5, card.height()) - QPoint(1, 1)),
                     Qt::black);
    // The selection: tracking twins first, then every handle.
    const int mask = m_model.SidePanelMask[s];
    // Handles are drawn only for objects on a panel that is shown, or they would float over empty
    // card.
    const auto shown = [mask](const CWObj *obj) {
        return !obj->isDeleted() && obj->element() && (obj->element()->GetPanel() & mask);
    };
    for (CWObj *obj : state.SelectionList)
        if (shown(obj))
            obj->DrawTwin(painter, state);
    for (CWObj *obj : state.SelectionList)
        if (shown(obj))
            obj->DrawTrack(painter);
    // Back to viewport coordinates: the grid and the rubber band map their own points and would be
    // scaled twice under the card's transform.
    painter.restore();
    if (m_model.ShowGrid)
        drawGrid(painter, toDevice);
    drawRubberBand(painter, toDevice);
}

void CDView::drawRubberBand(QPainter &painter, const QTransform &toDevice)
{
    // The tool fills the band in design units and returns false when no band is being drawn.
    RECT band{};
    if (ViewGlobals::instance().CurrentTool != &ViewGlobals::instance().SelectTool()
        || !ViewGlobals::instance().SelectTool().rubberBand(band))
        return;
    const QRect device = toDevice.mapRect(QRect(QPoint(band.left, band.top), QPoint(band.right, band.bottom)));
    painter.save();
    QPen pen(palette().color(QPalette::Highlight), 0, Qt::DotLine);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(device);
    painter.restore();
}

void CDView::setDrawingCursor()
{
    m_cursorShape = ToolCursor::Cross;
    viewport()->setCursor(cursorFor(m_cursorShape));
}

void CDView::drawGrid(QPainter &painter, const QTransform &toDevice)
{
    // The step has to be above zero or the loops would not end. On a card of 100 by 60 a step of
    // 20 gives 5 by 3 dots, the right and bottom edges left out. The points are mapped here so
    // that a dot stays one pixel at any zoom.
    const int step = ZoomRules::gridStep(m_model.zoomPercent());
    const QSize card = cardSize();
    // The dot buffer keeps its capacity from paint to paint.
    m_gridDots.resize(0);
    for (int y = 0; y < card.height(); y += step)
        for (int x = 0; x < card.width(); x += step)
            m_gridDots.append(toDevice.map(QPoint(x, y)));
    painter.save();
    painter.setPen(QPen(QColor::fromRgb(CardRenderer::GridColour), 0));
    painter.drawPoints(m_gridDots);
    painter.restore();
}

// button() is the one that changed, buttons() are those now held, so the flags of a left release
// no longer contain the left button. The middle button reaches no tool through here.
void CDView::routeButton(QMouseEvent *event, ToolButtonHandler left, ToolButtonHandler right)
{
    m_eventModifiers = event->modifiers();
    const POINT p = clientToDesign(event->position().toPoint());
    const unsigned flags = mouseFlags(event->buttons(), event->modifiers());
    if (event->button() == Qt::LeftButton)
        (currentTool().*left)(flags, p);
    else if (event->button() == Qt::RightButton)
        (currentTool().*right)(flags, p);
}

void CDView::mousePressEvent(QMouseEvent *event)
{
    routeButton(event, &CToolBase::OnLButtonDown, &CToolBase::OnRButtonDown);
    QAbstractScrollArea::mousePressEvent(event);
}

void CDView::mouseReleaseEvent(QMouseEvent *event)
{
    routeButton(event, &CToolBase::OnLButtonUp, &CToolBase::OnRButtonUp);
    QAbstractScrollArea::mouseReleaseEvent(event);
}

// Qt sends a press and a release before the double click and another release after it, so a tool
// has already seen OnLButtonDown when this call comes.
void CDView::mouseDoubleClickEvent(QMouseEvent *event)
{
    routeButton(event, &CToolBase::OnLButtonDblClk, &CToolBase::OnRButtonDblClk);
    QAbstractScrollArea::mouseDoubleClickEvent(event);
}

void CDView::mouseMoveEvent(QMouseEvent *event)
{
    m_eventModifiers = event->modifiers();
    currentTool().OnMouseMove(mouseFlags(event->buttons(), event->modifiers()),
                              clientToDesign(event->position().toPoint()));
    QAbstractScrollArea::mouseMoveEvent(event);
}

void CDView::wheelEvent(QWheelEvent *event)
{
    const int delta = event->angleDelta().y();
    // The tool sees the wheel before the view does, and also when Ctrl turns it into a zoom.
    currentTool().OnMouseWheel(mouseFlags(event->buttons(), event->modifiers()), delta,
                               clientToDesign(event->position().toPoint()));
    if (event->modifiers() & Qt::ControlModifier) {
        // Ctrl+wheel zooms instead of scrolling.
        if (delta > 0)
            m_model.zoomIn();
        else if (delta < 0)
            m_model.zoomOut();
        // Accepted even when delta is 0, as with a sideways wheel, so that Ctrl with the wheel
        // never scrolls.
        event->accept();
        return;
    }
    QAbstractScrollArea::wheelEvent(event);
}

void CDView::keyPressEvent(QKeyEvent *event)
{
    m_eventModifiers = event->modifiers();
    // The tool is told of the key first, so the selection tests below see what it left. A repeat
    // count of 2 marks a key that is being held down.
    currentTool().OnKeyDown(event->key(), event->isAutoRepeat() ? 2 : 1,
                            mouseFlags(Qt::NoButton, event->modifiers()));
    // Only the keypad's plus and minus zoom; those of the main keys go on to the base class.
    const bool keypad = event->modifiers() & Qt::KeypadModifier;
    const bool arrow = event->key() == Qt::Key_Left || event->key() == Qt::Key_Right || event->key() == Qt::Key_Up
                       || event->key() == Qt::Key_Down;
    if (arrow && !m_model.state().SelectionList.empty())
        event->accept(); // the tool nudged the selection; the view does not scroll
    else if (event->key() == Qt::Key_Delete && !m_model.state().SelectionList.empty())
        route(Delete);
    else if (keypad && event->key() == Qt::Key_Plus)
        m_model.zoomIn();
    else if (keypad && event->key() == Qt::Key_Minus)
        m_model.zoomOut();
    else
        QAbstractScrollArea::keyPressEvent(event);
}

void CDView::keyReleaseEvent(QKeyEvent *event)
{
    m_eventModifiers = event->modifiers();
    currentTool().OnKeyUp(event->key(), 1, mouseFlags(Qt::NoButton, event->modifiers()));
    QAbstractScrollArea::keyReleaseEvent(event);
}

void CDView::SetToolCursor(int mode, int hit, int handle)
{
    m_cursorShape = ToolCursor::choose(mode, hit, handle);
    viewport()->setCursor(cursorFor(m_cursorShape));
}

// Works in three steps: it sums up the selection, clipboard and view in a ContextMenuInput, lets
// ContextMenuModel decide what is offered, and puts that on a QMenu. Running the menu is left to
// m_runMenu.
void CDView::showObjectContextMenu(POINT design)
{
    const DesignState &state = m_model.state();
    ContextMenuInput in;
    in.selectedCount = int(state.SelectionList.size());
    // The object selected last is the primary one; its type, group and field start the comparison.
    CWObj *primary = state.SelectionList.empty() ? nullptr : state.SelectionList.back();
    if (primary) {
        in.commonType = primary->objectType();
        in.commonGroup = primary->element() ? primary->element()->group : 0;
        for (CWObj *obj : state.SelectionList) {
            // Types 1 and 3 together give the bits 2 and 8, so 10. The common type turns to -1 at
            // the first difference and stays there, as no object has that type; a common group of
            // 0 means there is none.
            in.summaryTypeBits |= 1 << obj->objectType();
            if (obj->objectType() != in.commonType)
                in.commonType = -1;
            if (!obj->element() || obj->element()->group != in.commonGroup)
                in.commonGroup = 0;
        }
        in.primaryField = primary->boundFieldId();
        in.primaryBindable = primary->fieldUsageBit() != 0;
        if (in.commonType == ObjectType::Image)
            in.commonZoomMethod = static_cast<const CGImg *>(primary->element())->zoomMethod;
    }
    in.backgroundLock = m_model.backgroundLock();
    in.backgroundCurrent = m_model.BackgroundEditMode[std::size_t(m_model.currentSide())] != 0;
    // Any format at all counts as something to paste; the paste command decides whether it can use
    // it.
    if (const QMimeData *data = QGuiApplication::clipboard()->mimeData())
        in.clipboardOffersPaste = data->hasText() || data->hasImage() || !data->formats().isEmpty();
    in.paneVisible = m_frame && m_frame->rulersVisible();
    in.showGrid = m_model.ShowGrid != 0;
    for (const auto &field : state.FieldList)
        in.fields.emplace_back(field->id, field->name);
    in.commandEnabled = [this](int id) { return m_router && m_router->stateOf(id).enabled; };

    const ContextMenuModel model = ContextMenuModel::build(in);
    // Set before the menu runs, so that a paste chosen from it finds the place that was clicked.
    ViewGlobals::instance().PastePoint = design;

    QMenu menu(this);
    Utils::FillMenu(&menu, model.entries, m_projectKind ? m_projectKind() : MenuLayouts::kDesignOnlyProjectKind);
    // A std::function because the lambda has to call itself for the sub-menus.
    const std::function<void(QMenu *)> apply = [&](QMenu *m) {
        // actions() returns a copy of the list, so the items inserted below neither disturb the
        // loop nor are visited by it; their state is set where they are made.
        for (QAction *action : m->actions()) {
            if (action->menu())
                apply(action->menu());
            if (!action->data().isValid())
                continue;
            const int id = action->data().toInt();
            action->setEnabled(!model.disabled.count(id));
            if (model.checked.count(id)) {
                action->setCheckable(true);
                action->setChecked(true);
            }
            if (id == ContextMenuIds::DisconnectField && !model.fieldItems.empty()) {
                // The design's fields go on top of the field sub-menu.
                QAction *first = m->actions().value(0);
                // Each field goes in just before the separator, which keeps the order: fields A
                // and B give A, B, separator, then the old entries.
                QAction *separator = m->insertSeparator(first);
                for (int fieldId : model.fieldItems) {
                    auto *item = new QAction(model.captions.at(fieldId), m);
                    // The field id is the item's data, and the default m_runMenu routes that
                    // number when the item is chosen.
                    item->setData(fieldId);
                    item->setCheckable(model.checked.count(fieldId) != 0);
                    item->setChecked(model.checked.count(fieldId) != 0);
                    m->insertAction(separator, item);
                }
            }
        }
    };
    apply(&menu);
    // The menu is a local object, so the runner has to be done with it when it returns.
    m_runMenu(menu, model);
}

void CDView::OnGridNotify(int code, int itemId, const QString &text, const GridEdits::GridConstraints &pane)
{
    GridEdits::OnGridNotify(m_model, pane, code, itemId, text, logicalDpiY());
}
