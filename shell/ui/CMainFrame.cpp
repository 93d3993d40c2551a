#include "CMainFrame.h"

#include "FrameCardCommands.h"
#include "FrameProjectCommands.h"
#include "ProgramDatabasePage.h"
#include "ProgramDatabaseNeighbours.h"
#include "ProgramIcon.h"

#include "foundation/texts/LanguageTable.h"

#include "database/CVantaDB.h"
#include "encoding/CPluginManager.h"
#include "facekit/FaceKitFinder.h"
#include "foundation/settings/RegistryOptions.h"
#include "foundation/ProfileWriteLock.h"
#include "foundation/OffGuiThread.h"
#include "foundation/RegistryStore.h"
#include "shell/core/SdkLibraryBinding.h"
#include "shell/core/ShellIds.h"
#include "shell/workspace/DatabaseWorkspaceCommands.h"

#include "foundation/Places.h"
#include "foundation/ProgramLog.h"
#include "foundation/PromptService.h"
#include "foundation/SettingsFile.h"
#include "foundation/controls/ui/SRulerBar.h"
#include "foundation/controls/ui/SStatusBar.h"
#include "foundation/texts/BusyState.h"
#include "foundation/texts/TextLookup.h"

#include "shell/backstage/ui/CBackStageDatabase.h"
#include "shell/backstage/ui/CBackStagePrint.h"
#include "shell/backstage/ui/CBackStageRecent.h"
#include "shell/core/RecentFileList.h"

#include "platform/ui/RibbonBackstage.h"
#include "platform/ui/RibbonBar.h"
#include "platform/ui/RibbonControl.h"
#include "platform/ui/RibbonGallery.h"
#include "platform/win/WindowMessage.h"

#include "shell/ribbon/RibbonIds.h"
#include "shell/ribbon/RibbonStateTable.h"
#include "shell/ribbon/ui/ProgramRibbon.h"
#include "shell/ribbon/ui/RouterCommandSource.h"
#include "shell/ribbon/ui/WorkspacePanes.h"

#include "shell/backstage/DesignSidePictures.h"
#include "document/DesignState.h"
#include "document/barcode/BarcodeListing.h"
#include "properties/ui/CObjPropertiesPane.h"
#include "properties/ui/CFontFaceCombo.h"
#include "properties/ui/CFontSizeCombo.h"
#include "FrameRibbonPlaces.h"
#include "FramePluginMenus.h"
#include "view/GridEdits.h"
#include "printer/CDocDevManager.h"

#include <algorithm>

#include <QApplication>

#include <QClipboard>
#include <QCloseEvent>
#include <QDialog>
#include <QDockWidget>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFontDatabase>
#include <QGridLayout>
#include <QLabel>
#include <QMimeData>
#include <QScreen>
#include <QShortcut>
#include <QTimer>
#include <QTimerEvent>

#include <cerrno>

using namespace ShellIds;

namespace {

// The pane's look-ups as the design view reads an edited value back.
class PaneLookups : public GridEdits::GridConstraints
{
public:
    explicit PaneLookups(const CObjPropertiesPane &pane) : m_pane(pane) {}
    int FindConstraintData(int itemId, const QString &text) const override { return m_pane.FindConstraintData(itemId, text); }
    std::optional<GridEdits::GridFont> fontRecord() const override
    {
        const LogFont font = m_pane.fontRecord();
        if (font.faceName.isEmpty())
            return std::nullopt;
        return font;
    }

private:
    const CObjPropertiesPane &m_pane;
};

} // namespace

namespace {
// The backstage tabs of the print, database and recent pages, and what the print page runs.
constexpr int kBackstageDatabasePage = 1050;
constexpr int kBackstageRecentPage = 1155;
constexpr int kBackstagePrintPage = 57607;
constexpr int kPrintCommand = 57607;
constexpr int kSavePagePicturesCommand = 1157;

ProgramDatabaseNeighbours &databaseNeighbours()
{
    static ProgramDatabaseNeighbours neighbours;
    return neighbours;
}

constexpr int StatusPanes[] = {ID_PANE_POSITION, ID_PANE_SIZE, ID_PANE_CURSOR};

// Pixels at a resolution, in millimetres with one decimal as the panes show them.
double millimetres(int pixels, int resolution)
{
    return resolution > 0 ? MulDiv(pixels, 2540, resolution) / 100.0 : 0.0;
}

} // namespace

CMainFrame::CMainFrame(const FrameParts &parts, QWidget *parent) : QMainWindow(parent), m_parts(parts)
{
    setObjectName(QStringLiteral("MainFrame"));
    setWindowIcon(ProgramIcon::icon());
    m_router.setChain([this] { return routingChain(); });
    // Closed dialogs are watched for: the keys go back to the view after them.
    qApp->installEventFilter(this);
    // A record shown in the pane reads the card database: not while an open or save
    // has it closed. A write waiting for its turn or commit leaves it open: the operator's
    // clicks on rows show their records meanwhile.
    OffGuiThread::holdBackMessage(this, UM_SHOWRECORD, true);
    m_commands.add(ID_SHOW_STATUSBAR, [this] { OnShowStatusBar(); });
    m_commands.add(ID_STATUSBAR, [this] { OnToggleStatusBar(); },
                   [this](CommandState &state) { state.checked = m_statusBar && !m_statusBar->isHidden(); });
    // The tab row's Manual is there in both workspaces: the design view's command.
    m_commands.add(ID_HELP_MANUAL, [this] { runDesignViewCommand(ID_HELP_MANUAL); },
                   [this](CommandState &state) { state = designViewState(ID_HELP_MANUAL); });
    // Exit closes the frame as its close box does, with the same questions.
    m_commands.add(ID_APP_EXIT, [this] { close(); });
    m_commands.add(ID_NEXT_PANE, [this] { OnNextPane(true); });
    m_commands.add(ID_PREV_PANE, [this] { OnNextPane(false); });
    m_commands.add(ID_PRINT_RECORDS, [this] { OnPrintRecords(); });
    FrameCardCommands::registerCommands(m_commands, this, *m_parts.records);
    // The language commands belong to the design view; the frame answers them until
    // the view exists.
    for (const LanguageRow &row : LanguageTable::rows()) {
        const int command = row.commandId;
        m_commands.add(command, [this, command] { OnLanguage(command); },
                       [this, command](CommandState &state) { OnUpdateLanguage(command, state); });
    }
    // The popup only opens its menu: English is always there to choose.
    m_commands.addUpdate(RibbonIds::LanguagePopup, [](CommandState &state) { state.enabled = true; });
    // F6 and Shift+F6 move between the panes from wherever the focus is in the frame.
    // The frame's table also gives New, Open, Save and Print their keys there, from
    // start-up on, before the design was ever clicked.
    const std::pair<QKeyCombination, int> frameKeys[] = {
        {QKeyCombination(Qt::Key_F6), ID_NEXT_PANE}, {Qt::SHIFT | Qt::Key_F6, ID_PREV_PANE},
        {Qt::CTRL | Qt::Key_N, ID_FILE_NEW},         {Qt::CTRL | Qt::Key_O, ID_FILE_OPEN},
        {Qt::CTRL | Qt::Key_S, ID_FILE_SAVE},        {Qt::CTRL | Qt::Key_P, ID_FILE_PRINT}};
    for (const auto &frameKey : frameKeys) {
        const int command = frameKey.second;
        auto *shortcut = new QShortcut(QKeySequence(frameKey.first), this);
        connect(shortcut, &QShortcut::activated, this, [this, command] { m_router.route(command); });
    }
    // The items the plug-in manager puts into the ribbon's plug-in popups.
    m_commands.addRange(FramePluginMenus::FirstCommand, FramePluginMenus::LastCommand, [this](int id) {
        if (m_pluginMenus)
            m_pluginMenus->OnPluginCommand(id);
    });
}

void CMainFrame::OnLanguage(int command)
{
    OnBeginWait();
    SetLanguage(command);
    SetRibbonState(5);
    OnEndWait();
}

void CMainFrame::OnUpdateLanguage(int command, CommandState &state) const
{
    // Only enables and checks: the language index is the switch's to set.
    const int current = m_nLanguageID == -1 ? LanguageTable::English : m_nLanguageID;
    state.checked = command == current;
    state.enabled = LanguageTable::isAvailable(Places::programFolder(), command);
}

CMainFrame::~CMainFrame()
{
    OnDestroy();
}

QList<const CommandMap *> CMainFrame::routingChain() const
{
    // The active view: the database view while its workspace is shown.
    const CommandMap *view = m_parts.designView ? m_parts.designView->commands() : nullptr;
    if (m_parts.records && workspace() == RibbonIds::DatabaseWorkspace && m_parts.records->viewCommands())
        view = m_parts.records->viewCommands();
    return {&m_commands, view, m_parts.documentCommands, m_appCommands};
}

bool CMainFrame::OnCreate()
{
    // The texts come first: every caption below is one of them.
    if (!m_parts.loadTextTables || !m_parts.loadTextTables())
        return false;
    if (!CreateStatusBar())
        return false;
    if (!CreateRibbon())
        return false;
    if (!CreateRulerBars())
        return false;
    m_parts.designView->attachFrame(*this, m_router);

    connect(&BusyState::instance(), &BusyState::busyChanged, this, &CMainFrame::OnBusyChanged);

    // The registry options choose the start-up language.
    ReadRegistryOptions();

    const QString programFolder = Places::programFolder();
    FaceKitFinder &faceKit = FaceKitFinder::instance();
    m_bound = LibraryBindChain::bind(programFolder, *m_parts.vantaComm2, *m_parts.vantaComm60, faceKit);
    // The project and card-database manager reaches the plug-in manager and the record
    // grid of the database view.
    theVantaDB.setNeighbours(&databaseNeighbours());
    databaseNeighbours().setRecords(m_parts.records);
    databaseNeighbours().setPrintManager(m_parts.printManager);
    databaseNeighbours().setRibbon([this](int state) { SetRibbonState(state); });
    m_parts.records->attachFrame(*this, m_commands);
    // The picture element frames portraits through the library once it is bound.
    if (m_bound.faceKit) {
        faceKit.setMissingClassifierNotice(
            [](const QString &) { Prompts::show(PromptKind::Error, QStringLiteral("FACEKIT_NO_XML")); });
        FaceFinder::setCurrent(&faceKit);
    }

    // Clipboard changes reach the design view (paste state).
    connect(QApplication::clipboard(), &QClipboard::dataChanged, this, &CMainFrame::OnClipboardChanged);
    m_watchingClipboard = true;

    m_parts.printManager->create(this);
    m_printManagerCreated = true;

    if (m_parts.projectOperations)
        m_projectCommands = std::make_unique<FrameProjectCommands>(*this, *m_parts.projectOperations);

    // The log switch and the pruning of old logs follow the settings file.
    Utils::EnableLogFromSetting(Utils::GetSetting(Utils::SettingKey::SetLog));
    // The settings written before the log was on said why any was not.
    ProfileWriteLock::writeKeptLog();
    SetRibbonState(RibbonStartup);
    return true;
}

bool CMainFrame::CreateStatusBar()
{
    m_statusBar = new SStatusBar(this);
    m_statusBar->setObjectName(QStringLiteral("StatusBar"));
    // Pane 0 is the message pane; the others show position, size and cursor.
    for (int id : StatusPanes) {
        auto *pane = new QLabel(Utils::GetResString(id), m_statusBar);
        pane->setObjectName(QStringLiteral("StatusPane%1").arg(id));
        pane->setMinimumWidth(120);
        m_statusBar->addPermanentWidget(pane);
        m_panes[id] = pane;
    }
    setStatusBar(m_statusBar);
    return true;
}

bool CMainFrame::CreateRibbon()
{
    m_ribbonBar = new RibbonBar(this);
    m_ribbonBar->setObjectName(QStringLiteral("Ribbon"));
    // Ribbon commands run through the router and show the states of its update passes.
    m_ribbonCommands = std::make_unique<RouterCommandSource>(m_router, *m_ribbonBar);
    setMenuWidget(m_ribbonBar);
    m_ribbon = new ProgramRibbon(m_ribbonBar, {}, this);
    m_ribbon->setFontUnitSource([] { return DesignState::current().FontSizeUnit; });
    // The formatting controls are the program's own: font galleries and colour popups.
    m_ribbonPlaces = std::make_unique<FrameRibbonPlaces>(
        [this](int command, int item) { OnGalleryChoice(command, item); },
        [this](int command) { return command == 1279 ? m_fontColor : command == 1253 ? m_fillColor : m_lineColor; });
    m_ribbon->setPlaceFactory(m_ribbonPlaces.get());
    m_databasePage = std::make_unique<ProgramDatabasePage>(theVantaDB, m_parts.projectOperations, this);
    m_ribbon->setPageFactory([this](int id) -> QWidget * {
        if (id == kBackstageDatabasePage)
            return new CBackStageDatabase(*m_databasePage);
        if (id == kBackstagePrintPage)
            return new CBackStagePrint(CBackStagePrint::Hooks{
                [] { return DesignSidePictures(DesignState::current()); }, [] { return g_docDevManager.is71Size; },
                [this] { runFromDesignWorkspace(kPrintCommand); },
                [this] { runFromDesignWorkspace(kSavePagePicturesCommand); }});
        if (id == kBackstageRecentPage)
            return new CBackStageRecent(CBackStageRecent::Hooks{
                [this] {
                    const RecentFileList *recent = m_projectCommands ? m_projectCommands->recentFiles() : nullptr;
                    return recent ? recent->entries() : QStringList();
                },
                [this](const QString &path) { openRecent(path); },
                [this] { m_ribbonBar->backstage()->close(); }});
        return nullptr;
    });
    // While the backstage covers the frame, both workspace views are made and hidden;
    // closing it shows the views as they were.
    connect(m_ribbonBar->backstage(), &RibbonBackstage::pageShown, this, [this] { hideViewsForBackstage(); });
    connect(m_ribbonBar->backstage(), &RibbonBackstage::closed, this, [this] { restoreViewsAfterBackstage(); });
    if (!m_ribbon->build()) {
        Utils::WriteLog(u"CMainFrame::CreateRibbon", u"Failed to create ribbon\n");
        return false;
    }
    m_router.invalidate();
    // Enter in the Zoom box applied the zoom: the keys go back to the card, where the
    // view's shortcuts (Ctrl+O) answer.
    connect(m_ribbonBar, &RibbonBar::commandTriggered, this, [this](int id) {
        if (id == ID_ZOOM_EDIT)
            returnFocusToView();
    });
    // The plug-in manager fills the database tab's plug-in popups.
    m_pluginMenus = std::make_unique<FramePluginMenus>(*m_ribbonBar, thePluginManager);
    thePluginManager.setMenus(m_pluginMenus.get());
    m_ribbonBar->backstage()->setProgramIcon(ProgramIcon::pixmap(32, devicePixelRatioF()));
    // The drawing-tool gallery's choice is the view's to interpret (a second click on
    // the active tool ends drawing); other galleries run their item's command.
    for (RibbonControl *control : m_ribbonBar->findControls(ID_TOOL_GALLERY))
        if (auto *gallery = qobject_cast<RibbonGallery *>(control->widget())) {
            disconnect(gallery, &RibbonGallery::itemTriggered, m_ribbonBar, &RibbonBar::runCommand);
            connect(gallery, &RibbonGallery::itemTriggered, this, [this](int item) {
                if (!m_parts.designView || !m_parts.designView->galleryChosen(ID_TOOL_GALLERY, item))
                    m_ribbonBar->runCommand(item);
            });
        }

    // The two workspaces' panes: the object property pane, and the database part's
    // view and field pane.
    m_workspaces = new WorkspacePanes(this, {}, this);
    m_workspaces->setDatabaseViewFactory(
        [this](QWidget *parent) { return m_parts.records->createDatabaseView(parent); });
    if (m_parts.propertyPane) {
        m_propertiesPane = new CObjPropertiesPane(*m_parts.propertyPane);
        connect(m_propertiesPane, &CObjPropertiesPane::gridNotify, this,
                [this](int code, int itemId, const QString &text) { OnGridNotify(code, itemId, text, PaneLookups(*m_propertiesPane)); });
        // The pane keeps in step with the selection while the program is idle.
        connect(&m_router, &CommandRouter::updatePassRan, m_propertiesPane, [this] { m_propertiesPane->RefreshFromSelection(0); });
        m_workspaces->createPropertiesPane(m_propertiesPane);
    } else {
        m_workspaces->createPropertiesPane(new QWidget);
    }
    QWidget *fieldPane = m_parts.records->createFieldPane(this);
    m_workspaces->createPreviewFieldsPane(fieldPane ? fieldPane : new QWidget);
    return true;
}

bool CMainFrame::CreateRulerBars()
{
    // The rulers frame the central view: top ruler over it, left ruler beside it.
    auto *centre = new QWidget(this);
    auto *grid = new QGridLayout(centre);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    m_leftRuler = new SRulerBar(false, centre, ID_RULER_LEFT);
    m_leftRuler->setObjectName(QStringLiteral("LeftRuler"));
    m_topRuler = new SRulerBar(true, centre, ID_RULER_TOP);
    m_topRuler->setObjectName(QStringLiteral("TopRuler"));
    m_centralView = m_parts.designView->widget();
    // The design view and, once made, the database view share the workspaces' view area.
    m_workspaces->setDesignView(m_centralView);
    m_workspaces->setRulersVisible([this](bool show) {
        m_leftRuler->setVisible(show);
        m_topRuler->setVisible(show);
    });
    // The left ruler reaches up beside the top ruler: its scale counts from there.
    grid->addWidget(m_topRuler, 0, 1);
    grid->addWidget(m_leftRuler, 0, 0, 2, 1);
    grid->addWidget(m_workspaces->viewArea(), 1, 1);
    grid->setRowStretch(1, 1);
    grid->setColumnStretch(1, 1);
    setCentralWidget(centre);
    m_leftRuler->show();
    m_topRuler->show();
    return true;
}

QString CMainFrame::paneText(int paneId) const
{
    if (paneId == ID_PANE_MESSAGE)
        return m_statusBar ? m_statusBar->currentMessage() : QString();
    const auto it = m_panes.find(paneId);
    return it == m_panes.end() ? QString() : it->second->text();
}

void CMainFrame::setPaneText(int paneId, const QString &text)
{
    const auto it = m_panes.find(paneId);
    if (it != m_panes.end())
        it->second->setText(text);
}

void CMainFrame::UpdateStatusPane(int paneId, const RECT &rect)
{
    if (!m_statusBar)
        return;
    const int resX = m_parts.designView->resolutionX();
    const int resY = m_parts.designView->resolutionY();
    if (paneId == ID_PANE_POSITION)
        setPaneText(paneId, winFormat(u"%3.1f, %3.1f mm", millimetres(rect.left, resX), millimetres(rect.top, resY)));
    else if (paneId == ID_PANE_SIZE)
        setPaneText(paneId, winFormat(u"%3.1f x %3.1f mm", millimetres(rect.width(), resX),
                                      millimetres(rect.height(), resY)));
}

void CMainFrame::UpdateStatusPane(int paneId, POINT cursor)
{
    if (!m_statusBar || paneId != ID_PANE_CURSOR)
        return;
    // The view's logical units are the card's: the pane agrees with the rulers.
    const POINT logical = m_parts.designView->toLogical(cursor);
    setPaneText(paneId, winFormat(u"%3.1f x %3.1f mm", millimetres(logical.x, m_parts.designView->resolutionX()),
                                  millimetres(logical.y, m_parts.designView->resolutionY())));
}

int CMainFrame::OnGridNotify(int code, int itemId, const QString &text, const GridEdits::GridConstraints &pane)
{
    m_parts.designView->OnGridNotify(code, itemId, text, pane);
    return 0;
}

void CMainFrame::UpdateRulers()
{
    if (!m_leftRuler || !m_topRuler)
        return;
    DesignViewPort &view = *m_parts.designView;
    const RECT selection = view.selectionBounds();
    for (SRulerBar *ruler : {m_leftRuler, m_topRuler}) {
        ruler->zoom = view.zoom() / 100;
        ruler->scrollOriginX = view.scrollOrigin().x;
        ruler->scrollOriginY = view.scrollOrigin().y;
        ruler->markedRange = selection;
        ruler->update();
    }
    UpdateStatusPane(ID_PANE_POSITION, selection);
    UpdateStatusPane(ID_PANE_SIZE, selection);
    for (SRulerBar *ruler : {m_leftRuler, m_topRuler}) {
        ruler->resolutionX = view.resolutionX();
        ruler->resolutionY = view.resolutionY();
    }
}

void CMainFrame::setRulerMarkers(POINT position)
{
    for (SRulerBar *ruler : {m_leftRuler, m_topRuler})
        if (ruler)
            ruler->SetMarkerPos(position.x, position.y);
}

bool CMainFrame::rulersVisible() const
{
    return m_topRuler && !m_topRuler->isHidden();
}

void CMainFrame::showRulers(bool show)
{
    for (SRulerBar *ruler : {m_leftRuler, m_topRuler})
        if (ruler)
            ruler->setVisible(show);
}

QString CMainFrame::zoomBoxText() const
{
    if (!m_ribbonBar)
        return QString();
    const QList<RibbonControl *> boxes = m_ribbonBar->findControls(ID_ZOOM_EDIT);
    return boxes.isEmpty() ? QString() : boxes.first()->editText();
}

void CMainFrame::setZoomBoxText(const QString &text)
{
    if (m_ribbonBar)
        for (RibbonControl *box : m_ribbonBar->findControls(ID_ZOOM_EDIT))
            box->setEditText(text);
}

void CMainFrame::updateDrawingToolGallery(int shapeKind)
{
    if (m_ribbon)
        m_ribbon->updateDrawingToolGallery(shapeKind);
}

void CMainFrame::setFontFaceText(const QString &text)
{
    if (m_ribbon)
        m_ribbon->setFontFaceText(text);
}

void CMainFrame::setFontSizeText(int size)
{
    if (m_ribbon)
        m_ribbon->setFontSizeText(size);
}

QString CMainFrame::fontFaceText() const
{
    return m_ribbon && m_ribbonBar ? m_ribbon->fontFaceText(m_ribbonBar->currentTabId()) : QString();
}

int CMainFrame::comboFontSize() const
{
    if (!m_ribbon || !m_ribbonBar)
        return 0;
    // The size combo of the current tab reads "14pt" as 14; no number is none (0).
    const int tab = m_ribbonBar->currentTabId() == RibbonIds::HomeTab ? RibbonIds::HomeTab : RibbonIds::InsertTab;
    if (const RibbonControl *control = m_ribbonBar->findControl(tab, 2339, RibbonIds::FontSizeCombo))
        if (const auto *combo = qobject_cast<const CFontSizeCombo *>(control->widget()))
            return CFontSizeCombo::leadingNumber(combo->currentText(), 0);
    return m_ribbon->fontSize(m_ribbonBar->currentTabId());
}

void CMainFrame::OnGalleryChoice(int command, int item)
{
    if (m_parts.designView && m_parts.designView->galleryChosen(command, item))
        return;
    // Without a view to apply it the colour control still takes the colour.
    if (command == 1279)
        m_fontColor = COLORREF(item);
    else if (command == 1253)
        m_fillColor = COLORREF(item);
    else if (command == 1261)
        m_lineColor = COLORREF(item);
}

void CMainFrame::setFontListKind(int kind)
{
    if (!m_ribbon)
        return;
    if (m_ribbonPlaces && !m_ribbonPlaces->faceCombos().isEmpty()) {
        for (CFontFaceCombo *combo : m_ribbonPlaces->faceCombos())
            if (combo && !combo->isPopupVisible())
                combo->SetListType(kind);
        return;
    }
    QStringList names;
    if (kind == 1)
        names = QFontDatabase::families();
    else if (kind == 2 || kind == 3)
        names = BarcodeListing::namesOf(kind == 2 ? BarcodeListing::OneDimensional : BarcodeListing::TwoDimensional);
    m_ribbon->setFontList(names);
}

bool CMainFrame::fontFaceFocused() const
{
    return m_ribbon && m_ribbon->fontComboFocused(RibbonIds::FontFaceCombo);
}

bool CMainFrame::fontSizeFocused() const
{
    return m_ribbon && m_ribbon->fontComboFocused(RibbonIds::FontSizeCombo);
}

void CMainFrame::updateTabForId(int)
{
    // The font option popup's text follows the design's unit, which the command has set.
    if (m_ribbon)
        m_ribbon->updateTabForId();
}

void CMainFrame::designReplaced()
{
    // The idle refresh leaves a value being typed alone; this one is of objects gone.
    if (m_propertiesPane)
        m_propertiesPane->RefreshFromSelection(1);
    m_router.invalidate();
}

void CMainFrame::UpdatePanelTerms()
{
    // Without a design in the view the terms stay as they are.
    const int ribbonType = m_parts.designView ? m_parts.designView->currentPageRibbonType() : -1;
    if (m_ribbon && ribbonType >= 0)
        m_ribbon->updatePanelTerms(ribbonType);
}

bool CMainFrame::hasDatabaseView() const
{
    return m_workspaces && m_workspaces->databaseView();
}

void CMainFrame::createDBView()
{
    if (m_workspaces && !m_workspaces->databaseView())
        m_workspaces->createDbView();
}

bool CMainFrame::takeSkipPlacement()
{
    const bool skip = m_skipPlacement;
    m_skipPlacement = false;
    return skip;
}

QRect CMainFrame::savedPlacementRect() const
{
    const RECT &r = m_savedPlacement.rect;
    return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

void CMainFrame::placeFrame(const QRect &rect, bool maximised)
{
    // A geometry given to a maximised window un-maximises it behind the window
    // manager's back; the frame then showed a stale picture and black until it was
    // maximised by hand. So a maximised frame is never given one, and a frame to be
    // maximised is shown so from the start, never maximised after a move.
    if (maximised) {
        if (!isVisible())
            showMaximized();
    } else if (!isVisible() || !isMaximized()) {
        // The rectangle's corner is the frame's outer corner, as placementRect() gives it;
        // its size is the inside's.
        resize(rect.size());
        move(rect.topLeft());
        if (!isVisible())
            show();
    }
    keepFramePlacement();
}

QRect CMainFrame::placementRect() const
{
    // The outer left and top, where a move puts the frame, with the size of the inside,
    // which a resize gives it: what is saved is applied as the same kind of position, so
    // the frame does not creep by its title bar at each start.
    const QRect inside = isMaximized() ? normalGeometry() : geometry();
    const QPoint decoration = geometry().topLeft() - frameGeometry().topLeft();
    return QRect(inside.topLeft() - decoration, inside.size());
}

void CMainFrame::keepFramePlacement()
{
    // Where the program put the frame (centred, fitted, or left as it was) is no change
    // of the operator's: the save question compares the frame with this.
    m_savedPlacement.isMax = isMaximized() ? 1 : 0;
    const QRect placed = placementRect();
    if (placed.isValid())
        m_savedPlacement.rect = RECT{placed.left(), placed.top(), placed.left() + placed.width(),
                                     placed.top() + placed.height()};
}

void CMainFrame::showAtSavedPlacement()
{
    placeFrame(savedPlacementRect(), savedPlacementMaximised());
}

void CMainFrame::activateFrame()
{
    raise();
    activateWindow();
}

QString CMainFrame::GetIniString(const QString &section, const QString &key, const QString &defaultValue)
{
    return Utils::GetIniString(section, key, defaultValue);
}

void CMainFrame::WriteIniString(const QString &section, const QString &key, const QString &value)
{
    Utils::WriteIniString(section, key, value);
}

void CMainFrame::ReadRegistryOptions()
{
    RegistryOptions &options = RegistryOptions::instance();
    // The key path is taken once, in the language the texts were first loaded in, so
    // a later switch writes the same key.
    if (options.keyPath().isEmpty())
        options.setKeyPath(Utils::GetResString(IDS_OPTIONS_KEY));
    SetLanguage(options.read());
}

void CMainFrame::WriteRegistryOptions()
{
    RegistryOptions::instance().write(m_nLanguageID);
}

bool CMainFrame::SetLanguage(int command)
{
    m_languageAsked = true;
    const bool switched = m_parts.language->setLanguage(*this, command);
    // The new texts carry term A: the design's page may ask for term B.
    UpdatePanelTerms();
    return switched;
}

int CMainFrame::workspace() const
{
    return m_workspaces ? m_workspaces->switcher().workspace() : RibbonIds::DesignWorkspace;
}

void CMainFrame::SetWorkspace(bool design)
{
    if (m_workspaces)
        m_workspaces->switcher().setWorkspace(design);
}

int CMainFrame::SetRibbonState(int state)
{
    const int result = m_ribbon ? m_ribbon->setRibbonState(state) : 0;
    UpdateRecordFilterChecks();
    return result;
}

void CMainFrame::UpdateRecordFilterChecks()
{
    using Commands = DatabaseWorkspaceCommands;
    const int checked = Commands::filterCommandOf(theVantaDB.m_printFilter);
    if (checked == 0 || !m_ribbonBar)
        return;
    for (int filter = 0; filter <= 2; ++filter) {
        const int id = Commands::filterCommandOf(filter);
        for (RibbonControl *control : m_ribbonBar->findControls(id)) {
            control->setCheckable(true);
            control->setChecked(id == checked);
        }
    }
}

bool CMainFrame::isBusy() const
{
    return BusyState::instance().isBusy();
}

void CMainFrame::startAutoTemplateTimer()
{
    m_autoTemplateTimer.start(AutoTemplateDelayMs, this);
}

bool CMainFrame::event(QEvent *event)
{
    if (WindowMessage *message = WindowMessage::from(event)) {
        switch (message->id()) {
        case UM_BEGINWAIT:
            OnBeginWait();
            return message->reply(0);
        case UM_ENDWAIT:
            OnEndWait();
            return message->reply(0);
        case UM_SHOWRECORD:
            OnShowRecord(int(message->wParam()), int(message->lParam()));
            return message->reply(0);
        case UM_FOCUSDBVIEW:
            OnFocusDBView();
            return message->reply(0);
        default:
            break;
        }
    }
    return QMainWindow::event(event);
}

void CMainFrame::OnBeginWait()
{
    BusyState::instance().begin();
    OnBusyChanged(true);
}

void CMainFrame::OnEndWait()
{
    BusyState::instance().end();
    OnBusyChanged(false);
}

void CMainFrame::OnBusyChanged(bool busy)
{
    // Follows the state as it is now: a queued change may arrive after a later one.
    busy = BusyState::instance().isBusy() || m_waitHolds > 0;
    if (busy == m_waitCursor)
        return;
    m_waitCursor = busy;
    if (busy)
        setCursor(Qt::WaitCursor);
    else
        unsetCursor();
}

void CMainFrame::holdWaitCursor()
{
    ++m_waitHolds;
    OnBusyChanged(true);
}

void CMainFrame::releaseWaitCursor()
{
    m_waitHolds = std::max(0, m_waitHolds - 1);
    OnBusyChanged(false);
}

void CMainFrame::OnShowRecord(int row, int select)
{
    m_parts.records->showRecordInPane(row, select);
}

void CMainFrame::OnFocusDBView()
{
    if (QWidget *view = m_parts.records->databaseView())
        view->setFocus();
}

void CMainFrame::OnShowStatusBar()
{
    if (m_statusBar)
        m_statusBar->show();
    if (m_leftRuler)
        m_leftRuler->show();
    if (m_topRuler)
        m_topRuler->show();
}

void CMainFrame::runDesignViewCommand(int command)
{
    const CommandMap *view = designCommands();
    if (const CommandMap::Run *run = view ? view->runOf(command) : nullptr)
        (*run)();
}

CommandState CMainFrame::designViewState(int command) const
{
    CommandState state;
    const CommandMap *view = designCommands();
    state.enabled = view && view->runOf(command);
    if (const CommandMap::Update *update = view ? view->updateOf(command) : nullptr)
        (*update)(state);
    return state;
}

void CMainFrame::OnToggleStatusBar()
{
    if (m_statusBar)
        m_statusBar->setVisible(m_statusBar->isHidden());
}

QList<QWidget *> CMainFrame::panesInFocusOrder() const
{
    QList<QWidget *> panes;
    if (!m_workspaces)
        return panes;
    // The workspace's view, then its docking panes.
    const bool database = workspace() == RibbonIds::DatabaseWorkspace;
    if (QWidget *view = database ? m_workspaces->databaseView() : m_workspaces->designView())
        panes.append(view);
    for (QDockWidget *dock : findChildren<QDockWidget *>())
        if (dock->isVisible() && dock->widget())
            panes.append(dock->widget());
    return panes;
}

void CMainFrame::OnNextPane(bool forward)
{
    QList<QWidget *> panes = panesInFocusOrder();
    panes.removeIf([](QWidget *pane) { return !pane->isVisible(); });
    if (panes.isEmpty())
        return;
    int current = -1;
    for (QWidget *focus = QApplication::focusWidget(); focus && current < 0; focus = focus->parentWidget())
        current = int(panes.indexOf(focus));
    const int count = int(panes.size());
    const int next = current < 0 ? 0 : (current + (forward ? 1 : count - 1)) % count;
    QWidget *pane = panes[next];
    // A pane that takes no focus itself hands it to its first control that does.
    QWidget *target = pane;
    if (pane->focusPolicy() == Qt::NoFocus)
        for (QWidget *child : pane->findChildren<QWidget *>())
            if (child->isVisible() && child->isEnabled() && (child->focusPolicy() & Qt::TabFocus)) {
                target = child;
                break;
            }
    target->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
}

void CMainFrame::OnClipboardChanged()
{
    if (m_parts.designView && m_parts.designView->widget())
        m_parts.designView->clipboardChanged();
}

void CMainFrame::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_autoTemplateTimer.timerId()) {
        m_autoTemplateTimer.stop();
        m_router.route(ID_TEMPLATE_WIZARD);
        return;
    }
    QMainWindow::timerEvent(event);
}

void CMainFrame::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent *event)
{
    event->acceptProposedAction();
    OnDropFiles(event->mimeData()->urls());
}

int CMainFrame::saveProject()
{
    return m_projectCommands ? m_projectCommands->OnHomeSaveProject() : 0;
}

void CMainFrame::openDroppedFiles(const QStringList &paths)
{
    QList<QUrl> urls;
    for (const QString &path : paths)
        urls.append(QUrl::fromLocalFile(path));
    OnDropFiles(urls);
}

void CMainFrame::OnDropFiles(const QList<QUrl> &dropped)
{
    // Only the first dropped file is opened.
    QString path;
    for (const QUrl &url : dropped) {
        if (url.isLocalFile() && !url.toLocalFile().isEmpty()) {
            path = url.toLocalFile();
            break;
        }
    }
    Utils::WriteLog(u"CMainFrame::OnDropFiles", u"Drop Files Open!");
    if (refuseDropWhileBusy({path}))
        return;
    m_parts.projects->openProject(path);
}

bool CMainFrame::refuseDropWhileBusy(const QStringList &paths)
{
    // Work under way (an open or save waiting for its files or for an answer, a search,
    // an export, ...) would have the drop run inside it: nothing of the drop is taken,
    // and the operator is told so once the drop is over.
    if (!OffGuiThread::waiting() && !m_parts.projects->operationRunning())
        return false;
    const QString path = paths.value(0);
    Utils::WriteLog(u"CMainFrame::OnDropFiles", u"WORK RUNS: %s NOT TAKEN", path);
    QMetaObject::invokeMethod(
        this, [path] { Prompts::show(PromptKind::Error, QStringLiteral("DROP_WHILE_BUSY"), {path}); },
        Qt::QueuedConnection);
    return true;
}

void CMainFrame::hideViewsForBackstage()
{
    if (!m_workspaces || m_viewsHiddenByBackstage)
        return;
    createDBView();
    m_viewsHiddenByBackstage = true;
    m_viewsBeforeBackstage.clear();
    for (QWidget *view : {m_workspaces->designView(), m_workspaces->databaseView()}) {
        if (view && view->isVisible()) {
            m_viewsBeforeBackstage.append(view);
            view->hide();
        }
    }
}

void CMainFrame::restoreViewsAfterBackstage()
{
    if (!m_viewsHiddenByBackstage)
        return;
    m_viewsHiddenByBackstage = false;
    for (const QPointer<QWidget> &view : std::as_const(m_viewsBeforeBackstage))
        if (view)
            view->show();
    m_viewsBeforeBackstage.clear();
    // The backstage took the focus with it when it hid: the next widget of the chain,
    // the ribbon's font box, had it, and Ctrl+Z after Save As missed the card.
    returnFocusToView();
}

void CMainFrame::returnFocusToView()
{
    // Another dialog still up gives the focus back when it closes itself.
    if (QApplication::activeModalWidget() || QApplication::activePopupWidget() || !m_workspaces)
        return;
    if (m_ribbonBar && m_ribbonBar->backstage()->isVisible())
        return;
    const QWidget *focus = focusWidget();
    if (focus && focus->isVisible() && !(m_ribbonBar && m_ribbonBar->isAncestorOf(focus)))
        return;
    for (QWidget *view : {m_workspaces->designView(), m_workspaces->databaseView()})
        if (view && view->isVisible()) {
            view->setFocus(Qt::OtherFocusReason);
            return;
        }
}

bool CMainFrame::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Hide && !m_focusReturnQueued) {
        auto *dialog = qobject_cast<QDialog *>(watched);
        if (dialog && dialog->isWindow()) {
            // Once the closing is done: the box may hand over to another one first.
            m_focusReturnQueued = true;
            QTimer::singleShot(0, this, [this] {
                m_focusReturnQueued = false;
                returnFocusToView();
            });
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void CMainFrame::runFromDesignWorkspace(int command)
{
    m_ribbonBar->backstage()->close();
    if (m_projectCommands)
        m_projectCommands->showWorkspace(true);
    m_router.route(command);
}

bool CMainFrame::openRecent(const QString &path)
{
    return m_projectCommands && m_projectCommands->openRecent(path);
}

void CMainFrame::closeEvent(QCloseEvent *event)
{
    constexpr QStringView tag = u"CMainFrame::OnClose";
    // An open or save waiting for its files: the close follows it, with its questions.
    if (m_parts.projects && m_parts.projects->operationRunning()) {
        event->ignore();
        if (!m_closeAfterOperation) {
            m_closeAfterOperation = true;
            m_parts.projects->afterOperation([frame = QPointer<CMainFrame>(this)] {
                if (!frame)
                    return;
                frame->m_closeAfterOperation = false;
                frame->close();
            });
        }
        return;
    }
    Utils::WriteLog(tag, u"################# VANTA LUMIDESK CLOSE #################");
    if (m_parts.projects && !m_parts.projects->prepareClose()) {
        event->ignore();
        return;
    }
    // A closed frame opens no wizard, nor while the placement is written.
    m_autoTemplateTimer.stop();
    const QRect frame = placementRect();
    // Synced off the window thread; what the frame says is taken here.
    RegistryStore::writeProfileLater([maximised = isMaximized(),
                                 placed = RECT{frame.left(), frame.top(), frame.left() + frame.width(), frame.top() + frame.height()}](
                                    QSettings &profile) { LastWindow::write(profile, maximised, placed); });
    // The last system error of the closing thread, for a close that went wrong on the way.
    Utils::WriteLog(tag, u"Close Error = %d", errno);
    event->accept();
}

bool CMainFrame::closeOwnWindows()
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window == this || !window->isVisible() || window->isModal() || window->parentWidget() != this)
            continue;
        window->close();
        if (window->isVisible())
            return false;
    }
    return true;
}

void CMainFrame::OnDestroy()
{
    if (m_destroyed)
        return;
    m_destroyed = true;
    // The language pack: the program's own texts first, then the pack is freed.
    if (m_languageAsked)
        m_parts.language->releaseLanguage();
    // The plug-ins end and the profiles of kinds no longer encoded are cleared while the
    // project file is still known.
    thePluginManager.shutdown();
    databaseNeighbours().setRecords(nullptr);
    databaseNeighbours().setPrintManager(nullptr);
    databaseNeighbours().setRibbon({});
    if (thePluginManager.menus() == m_pluginMenus.get())
        thePluginManager.setMenus(nullptr);
    if (theVantaDB.neighbours() == &databaseNeighbours())
        theVantaDB.setNeighbours(nullptr);
    if (FaceFinder::current() == &FaceKitFinder::instance())
        FaceFinder::setCurrent(nullptr);
    FaceKitFinder::instance().free();
    if (m_watchingClipboard && QApplication::clipboard())
        disconnect(QApplication::clipboard(), nullptr, this, nullptr);
    m_watchingClipboard = false;
    // The card database closes while the print manager can still write the results in.
    if (m_parts.projects)
        m_parts.projects->closeCardDatabase();
    if (m_printManagerCreated)
        m_parts.printManager->destroy();
    m_printManagerCreated = false;
    // A record's show on its worker renders with the libraries: it ends first. Device
    // handles are closed before their libraries are freed.
    theVantaDB.stopRecordShows();
    m_parts.vantaComm2->closeAndFree();
    m_parts.vantaComm60->closeAndFree();
}
