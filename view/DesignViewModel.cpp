/*
 * Keeps the design view's state apart from its window: current side, shown panels, background
 * editing, zoom, tool and the design's printer. Commands change the current DesignState or the
 * shared ViewGlobals, mark the design modified where its content changed, and ask for a repaint
 * through fullRedraw. The frame, the field manager and the repaint and zoom callbacks are
 * optional, so each is tested before use. OnInitialUpdate sets all this up for a design: it finds
 * and applies the printer first, then chooses the tool, sides and defaults, and clears the
 * modified flag at the end.
 */
#include "DesignViewModel.h"

#include "CToolBase.h"
#include "FrameServices.h"
#include "ViewGlobals.h"
#include "ZoomRules.h"
#include "printer/design/DesignPrinters.h"

#include "document/CGBar.h"
#include "document/CGBase.h"
#include "document/CGTxt.h"
#include "document/CWObj.h"
#include "document/CardRenderer.h"
#include "document/DesignState.h"
#include "document/designfile/CDDoc.h"
#include "document/designfile/DesignSelection.h"
#include "document/editing/CUndo.h"
#include "document/editing/PanelMove.h"

#include "foundation/ProgramLog.h"
#include "foundation/PromptService.h"
#include "foundation/texts/MessageBoxes.h"
#include "foundation/texts/TextLookup.h"
#include "platform/win/WinPrintf.h"
#include "foundation/settings/RegistryOptions.h"

#include <algorithm>

namespace {

// In the order of the PanelAllowed flags: allowedPanels turns flag i into entry i.
constexpr int PanelBits[4] = {Panel::Colour, Panel::Black, Panel::Overlay, Panel::Fluorescent};
constexpr int ZoomPresets[] = {75, 100, 200, 300, 400, ZoomRules::Fit};
// Public DEVMODE fields an existing design keeps when it takes a driver's settings.
constexpr int DriverVersionOffset = 66;
constexpr int PaperLengthOffset = 80;
constexpr int PaperWidthOffset = 82;
constexpr int IcmMethodOffset = 188;
constexpr int LaserModuleDevice = 6;
constexpr int LaserDevice = 7;
constexpr std::uint32_t BarcodeFitWidthBit = 0x2;
constexpr std::uint32_t TextModeBits = 0xF;

bool validSide(int side)
{
    return side >= 0 && side < CardSide::Count;
}

// Goes through the layer lists and the background lists of the sides; objects marked deleted are
// visited as well.
template <typename F>
void forEachObject(DesignState &state, F f)
{
    for (auto &side : state.LayerObjectLists)
        for (auto &layer : side)
            for (auto &obj : layer)
                f(*obj);
    for (auto &background : state.BackgroundObjectLists)
        for (auto &obj : background.objects)
            f(*obj);
}

} // namespace

FieldManagerPort::~FieldManagerPort() = default;

DesignViewModel::DesignViewModel(CDDoc &doc, CUndo &undo, DesignPrinterLookup &printers, DesignDriverSettings &driver,
                                 DeviceEnvironment &environment)
    : m_doc(doc), m_undo(undo), m_printers(printers), m_driver(&driver), m_environment(environment)
{
}

// Looked up at each call instead of being kept, so the model works on whichever design state is
// current.
DesignState &DesignViewModel::state() const
{
    return DesignState::current();
}

int DesignViewModel::allowedPanels(int side) const
{
    // An invalid side allows no panel, which keeps it from indexing the flag table.
    if (!validSide(side))
        return 0;
    int allowed = 0;
    const auto &flags = state().PanelAllowed[std::size_t(side)];
    for (std::size_t i = 0; i < 4; ++i)
        if (flags[i])
            allowed |= PanelBits[i];
    return allowed;
}

bool DesignViewModel::SetCurrentSide(int side, int panelMask, int panel, bool redraw)
{
    if (!validSide(side))
        return false;
    const int allowed = allowedPanels(side);
    // A current panel the side does not allow is replaced by Black before it is stored.
    if ((panel & allowed) == 0)
        panel = Panel::Black;
    DesignState &st = state();
    // Tested before anything is stored, so a refused side leaves the current side, masks and
    // selection as they were.
    if (!st.SideInUse[std::size_t(side)])
        return false;
    m_currentSide = side;
    // Asking for Colour and Black on a side that allows Black alone stores just Black.
    SidePanelMask[std::size_t(side)] = panelMask & allowed;
    SideCurrentPanel[std::size_t(side)] = panel;
    // The selection goes even when the side stays the same, so switching a panel on or off through
    // TogglePanelShown also drops it.
    DesignSelection::ClearSelection(st);
    st.SelectedTypeBits = 0;
    st.SelectionCommonSize = -1;
    if (redraw)
        fullRedraw();
    return true;
}

void DesignViewModel::SetBackgroundMode(int side, bool on)
{
    if (!validSide(side))
        return;
    DesignState &st = state();
    BackgroundEditMode[std::size_t(side)] = on ? 1 : 0;
    // Switching on also shows the background and returns to the select tool. Switching off leaves
    // BackgroundShown alone; a caller that wants the background hidden, such as the delete
    // command, sets that itself.
    if (on) {
        BackgroundShown[std::size_t(side)] = 1;
        ViewGlobals::instance().CurrentTool = &ViewGlobals::instance().SelectTool();
    }
    DesignSelection::ClearSelection(st);
    st.SelectedTypeBits = 0;
    st.SelectionBarcodeGroup = -1;
    fullRedraw();
}

void DesignViewModel::fullRedraw()
{
    // A request made under RedrawLock is dropped, not queued, so whoever sets the lock has to call
    // again after releasing it.
    if (!RedrawLock && m_repaint)
        m_repaint();
}

QSize DesignViewModel::cardSize() const
{
    return CardRenderer::cardSize(state());
}

void DesignViewModel::setZoom(int preset)
{
    ViewGlobals &globals = ViewGlobals::instance();
    // For Fit the preset keeps the Fit marker while m_zoom holds the computed percentage; for
    // other values both hold the same clamped number. The menu check marks and the zoom steps
    // depend on this difference.
    if (preset == ZoomRules::Fit) {
        globals.ZoomPreset = ZoomRules::Fit;
        m_zoom = ZoomRules::fit(m_client, cardSize());
    } else {
        m_zoom = ZoomRules::clamp(preset);
        globals.ZoomPreset = m_zoom;
    }
    afterZoom();
}

void DesignViewModel::afterZoom()
{
    // The view takes over the new scale before the repaint, which would otherwise draw with the
    // old one.
    if (m_zoomApplied)
        m_zoomApplied();
    if (m_frame)
        m_frame->setZoomBoxText(ZoomRules::boxText(m_zoom));
    fullRedraw();
}

void DesignViewModel::zoomFromBox()
{
    // Without a frame an empty text is handed on, so the result is whatever ZoomRules makes of it.
    setZoom(ZoomRules::typed(m_frame ? m_frame->zoomBoxText() : QString()));
}

void DesignViewModel::zoomIn()
{
    // Both values are passed because under Fit the preset does not tell the actual percentage.
    setZoom(ZoomRules::zoomIn(m_zoom, ViewGlobals::instance().ZoomPreset));
}

void DesignViewModel::zoomOut()
{
    setZoom(ZoomRules::zoomOut(m_zoom, ViewGlobals::instance().ZoomPreset));
}

bool DesignViewModel::zoomChecked(int preset) const
{
    const int current = ViewGlobals::instance().ZoomPreset;
    // The free-entry item is checked when no preset matches: a zoom of 150 checks it, while 200
    // checks the 200 item alone.
    if (preset == ViewCommandIds::ZoomEdit)
        return std::find(std::begin(ZoomPresets), std::end(ZoomPresets), current) == std::end(ZoomPresets);
    return current == preset;
}

void DesignViewModel::MoveSelectionToPanel(int panel)
{
    DesignState &st = state();
    if (st.SelectionList.empty())
        return;
    // A copy: the selection must not change under the move.
    const std::vector<CWObj *> selection = st.SelectionList;
    MoveObjectsToPanel(m_undo, st, m_currentSide, selection, panel);
    SetModifiedFlag();
    fullRedraw();
    if (m_fields && m_fields->isOpen())
        m_fields->updateFieldIcons();
}

void DesignViewModel::refreshFieldIcons()
{
    if (m_fields && m_fields->isOpen())
        m_fields->updateFieldIcons();
}

void DesignViewModel::refreshFieldList()
{
    if (m_fields && m_fields->isOpen()) {
        // The blank row is appended after the rebuild so that it follows the listed fields.
        m_fields->rebuildList();
        m_fields->appendBlankRow();
    }
}

bool DesignViewModel::selectionHasOnlyPanel(int panel) const
{
    // The panels are combined into one mask, so a selection on Colour and Black equals neither of
    // them. An empty selection gives 0 and matches no real panel.
    int panels = 0;
    for (CWObj *obj : state().SelectionList)
        if (obj->element())
            panels |= obj->element()->GetPanel();
    return panels == panel;
}

void DesignViewModel::TogglePanelShown(int panel)
{
    const auto s = std::size_t(m_currentSide);
    // The exclusive or flips just this panel's bit; SetCurrentSide then masks the result, so a
    // panel the side does not allow cannot be switched on.
    SetCurrentSide(m_currentSide, SidePanelMask[s] ^ panel, SideCurrentPanel[s], true);
}

void DesignViewModel::ToggleInvert(bool overlay)
{
    DesignState &st = state();
    int &flag = overlay ? st.OverlayPanelFlag : st.FluorescentPanelFlag;
    flag = flag ? 0 : 1;
    // Pictures are produced for their panel: make them again with the new flag.
    forEachObject(st, [](CWObj &obj) {
        if (obj.objectType() == ObjectType::Image && obj.element())
            obj.element()->SetPanel(obj.element()->GetPanel());
    });
    SetModifiedFlag();
    fullRedraw();
}

void DesignViewModel::ToggleSnap()
{
    // No repaint is needed, as snapping affects the points handled from now on and not what is
    // drawn.
    ViewGlobals::instance().SnapToGrid = !ViewGlobals::instance().SnapToGrid;
}

void DesignViewModel::ToggleGrid()
{
    // A matter of display only, so the design is not marked modified.
    ShowGrid = ShowGrid ? 0 : 1;
    fullRedraw();
}

void DesignViewModel::ToggleRulers()
{
    if (m_frame)
        m_frame->showRulers(!m_frame->rulersVisible());
}

int DesignViewModel::activeShapeKind() const
{
    ViewGlobals &globals = ViewGlobals::instance();
    // Tools are told apart by address; -1 means that no shape is active, whatever kind the draw
    // tool still remembers.
    if (globals.CurrentTool != &globals.DrawTool())
        return -1;
    return globals.DrawTool().shapeKind();
}

void DesignViewModel::ChooseTool(int commandId)
{
    ViewGlobals &globals = ViewGlobals::instance();
    const auto &tools = ViewCommandIds::DrawTools;
    // The position in DrawTools is the shape kind, so the order of that table must match the kinds
    // the draw tool knows. An id that is not in it leaves the tool as it is, but the gallery is
    // still brought up to date.
    const auto it = std::find(tools.begin(), tools.end(), commandId);
    if (commandId == ViewCommandIds::ToolSelect) {
        globals.CurrentTool = &globals.SelectTool();
    } else if (it != tools.end()) {
        globals.DrawTool().setShapeKind(int(it - tools.begin()));
        globals.CurrentTool = &globals.DrawTool();
    }
    if (m_frame)
        m_frame->updateDrawingToolGallery(activeShapeKind());
}

void DesignViewModel::OnToolGallery(int itemId)
{
    // Picking the item of the active shape again switches back to the select tool, as does item 0.
    // With the select tool active, ownItem is ToolSelect and the outcome is the same.
    const int kind = activeShapeKind();
    const int ownItem = kind < 0 ? ViewCommandIds::ToolSelect : ViewCommandIds::DrawTools[std::size_t(kind)];
    if (itemId == 0 || itemId == ownItem)
        ChooseTool(ViewCommandIds::ToolSelect);
    else
        ChooseTool(itemId);
}

CWObj *DesignViewModel::firstSelectedOfType(int objectType) const
{
    // An object without an element is passed over, so callers may use the result's element
    // unchecked.
    for (CWObj *obj : state().SelectionList)
        if (obj->objectType() == objectType && obj->element())
            return obj;
    return nullptr;
}

void DesignViewModel::ToggleBarcodeFitWidth()
{
    bool changed = false;
    // The type code guards the static_cast, and a missing element fails the test as null. Each
    // barcode flips its own bit, so in a mixed selection the settings change places instead of
    // becoming equal.
    for (CWObj *obj : state().SelectionList)
        if (auto *bar = obj->objectType() == ObjectType::Barcode ? static_cast<CGBar *>(obj->element()) : nullptr) {
            bar->flags ^= BarcodeFitWidthBit;
            changed = true;
        }
    if (changed) {
        SetModifiedFlag();
        fullRedraw();
    }
}

void DesignViewModel::ToggleTextMode(int mode)
{
    bool changed = false;
    for (CWObj *obj : state().SelectionList)
        if (auto *text = obj->objectType() == ObjectType::Text ? static_cast<CGTxt *>(obj->element()) : nullptr) {
            // A text in mode 4 or 5 goes back to 0 whichever mode was asked for. With textOptions
            // 0x14 and mode 5, present is 4 and the result is 0x10; a second call gives 0x15. The
            // mode has to fit in the low four bits, or it would spill into the other options.
            const std::uint32_t present = text->textOptions & TextModeBits;
            const std::uint32_t next = present == 4 || present == 5 ? 0 : std::uint32_t(mode);
            text->textOptions = (text->textOptions & ~TextModeBits) | next;
            changed = true;
        }
    if (changed) {
        SetModifiedFlag();
        fullRedraw();
    }
}

void DesignViewModel::findDesignPrinter(QString &name, bool &found)
{
    constexpr QStringView tag = u"CDView::OnInitialUpdate";
    found = false;
    // An existing design looks for the printer it was saved with; a new one takes an installed
    // printer.
    if (m_doc.NewDesignFlag == 0) {
        Utils::WriteLog(tag, u"EXIST DOC...");
        name = state().DocDevModeRecord.deviceName();
        Utils::WriteLog(u"PrtUtils::FindPrinterExact", u"Target Printer = %s", name);
        const auto search = [&](const QStringList &printers, const char16_t *count, const char16_t *title) {
            Utils::WriteLog(u"PrtUtils::FindPrinterExact", count, int(printers.size()));
            Utils::WriteLog(u"PrtUtils::FindPrinterExact", title);
            bool match = false;
            for (const QString &printer : printers) {
                if (printer == name) {
                    match = true;
                    break;
                }
                Utils::WriteLog(u"PrtUtils::FindPrinterExact", u"(PASS) %s", printer);
            }
            Utils::WriteLog(u"PrtUtils::FindPrinterExact", u" ========== END ========== ");
            return match;
        };
        // Local printers are searched first, and the network list is fetched only when they give
        // no exact match. An empty name skips both searches and the looser one below.
        found = !name.isEmpty() &&
                (search(m_printers.localPrinters(), u"Loocal Printer List Count = %d", u" === Loocal Printer List === ") ||
                 search(m_printers.networkPrinters(), u"Network Printer List Count = %d",
                        u" === Network Printer List === "));
        if (!found && !name.isEmpty())
            found = m_printers.findPrinterSimilarLonger(name);
    } else {
        Utils::WriteLog(tag, u"IS NEW DOC!!");
        name = m_printers.findInstalledPrinter();
        found = !name.isEmpty();
    }
}

void DesignViewModel::applyPrinter(const QString &name, int deviceType, DocDevMode &copy)
{
    DesignState &st = state();
    const std::optional<DocDevMode> driver = m_driver->driverSettings(name);
    // Returning here leaves m_applied at -1, which makes OnInitialUpdate set up the page without a
    // driver.
    if (!driver) {
        Prompts::show(PromptKind::Error, QStringLiteral("M0138"));
        return;
    }
    if (m_doc.NewDesignFlag == 0) {
        // A zero driver version selects the merge. It starts from the design's record, puts the
        // driver's public part over it, then restores orientation, paper length, paper width and
        // the colour method from the design.
        if (copy.u16(DriverVersionOffset) == 0) {
            // Take the driver's public part, keeping the design's paper and colour settings.
            DocDevMode merged = copy;
            merged.assignPrefix(driver->toByteArray().left(DocDevMode::PublicSize));
            for (int offset : {int(DocDevMode::Orientation), PaperLengthOffset, PaperWidthOffset})
                merged.setU16(offset, copy.u16(offset));
            merged.setU32(IcmMethodOffset, copy.u32(IcmMethodOffset));
            copy = merged;
        }
        // If the driver gives nothing back, the settings passed to it are kept.
        copy = m_driver->pushToDriver(name, copy).value_or(copy);
    } else {
        copy = *driver;
    }
    // The design's laser flag turns device type 6 into 7, and that changed type is what m_applied
    // keeps for the later setDocDev call.
    if (deviceType == LaserModuleDevice && st.LaserDesignFlag)
        deviceType = LaserDevice;
    st.DocDevModeRecord = copy;
    m_driver->setDocDev(copy, deviceType);
    m_applied = deviceType;
}

void DesignViewModel::OnInitialUpdate()
{
    constexpr QStringView tag = u"CDView::OnInitialUpdate";
    Utils::WriteLog(tag, u"################# OnInitialUpdate #################");
    m_undo.ClearUndo();
    DesignState &st = state();
    DocDevMode copy = st.DocDevModeRecord;
    // Stays false until the sides, defaults and frame controls are set, so code that tests it can
    // tell a half-prepared view.
    initialised = false;

    QString name;
    bool found = false;
    findDesignPrinter(name, found);
    Utils::WriteLog(tag, u"bFound = %s", found ? u"TRUE" : u"FALSE");
    m_printerName = name;

    // Reset on each run: -1 means no driver settings were applied, whether the printer was not
    // found, was refused with device type 0, or its settings could not be read.
    m_applied = -1;
    if (found) {
        const int deviceType = m_printers.verifyDriverByName(name);
        if (deviceType == 0)
            DesignPrinters::ShowNotOurPrinter(name);
        else
            applyPrinter(name, deviceType, copy);
    }
    if (m_applied < 0)
        m_environment.initPage(st.DocDevModeRecord);

    // Read again because applyPrinter may have replaced the record since the first copy was taken.
    copy = st.DocDevModeRecord;
    Utils::WriteLog(tag, u"Printer Name = %s", name);
    m_environment.matchDeviceEnvironment(name, copy);

    ViewGlobals &globals = ViewGlobals::instance();
    globals.CurrentTool = &globals.SelectTool();

    // Counting down makes side 0 the last one set, so it ends up current when it is in use;
    // otherwise the lowest side in use does. No repaint is asked for at this stage.
    for (int side = CardSide::Count - 1; side >= 0; --side)
        SetCurrentSide(side, Panel::Colour | Panel::Black, Panel::Colour, false);
    // Sides that SetCurrentSide refused kept their earlier panel, so a panel no longer allowed
    // there is replaced by Black.
    for (int side = 0; side < CardSide::Count; ++side)
        if ((SideCurrentPanel[std::size_t(side)] & allowedPanels(side)) == 0)
            SideCurrentPanel[std::size_t(side)] = Panel::Black;

    const EditingOptions &options = RegistryOptions::instance().options();
    defaults.barcodeOption = options.barcodeSizeByFrame ? 2 : 0;
    defaults.textOption = int(options.textOption);

    if (m_fields && m_fields->isOpen()) {
        m_fields->rebuildList();
        m_fields->appendBlankRow();
    }

    if (m_frame) {
        m_frame->updatePanelTerms();
        m_frame->setFillColor(defaults.drawing.fillColor);
        m_frame->setLineColor(defaults.drawing.lineColor);
    }
    initialised = true;
    // The driver gets the settings once more after the environment was matched, and only if a
    // printer was applied.
    if (m_applied >= 0)
        m_driver->setDocDev(copy, m_applied);
    if (m_frame && !m_frame->hasDatabaseView())
        m_frame->createDBView();
    // Comes last so that a change flagged during the setup does not make a freshly opened design
    // count as edited.
    m_modified = false;
}
