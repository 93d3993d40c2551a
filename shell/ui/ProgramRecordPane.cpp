/*
 * Connects the records held in the global theVantaDB to the main frame and to the widgets that
 * show them. The view and the field pane are made on request and handed to a Qt parent, which may
 * delete them, so the code tests its guarded view pointer at each use and does without the view
 * while there is none. Requests to show a record go through the frame's event queue once a frame
 * is attached, and straight to the database before that. The field table class installs a save
 * callback in the same global object and removes it when destroyed.
 */
#include "ProgramRecordPane.h"

#include "CMainFrame.h"
#include "FrameCardPreview.h"
#include "FrameDatabaseCommands.h"
#include "FramePluginMenus.h"
#include "ProgramEncodingDialogs.h"
#include "ProgramMagneticSettings.h"
#include "RecordGridPrintRows.h"

#include "database/CVantaDB.h"
#include "database/ui/CSearchDlg.h"
#include "database/ui/CVantaDBMainView.h"
#include "database/ui/CVantaDBView.h"
#include "database/ui/RecordGridCardPage.h"
#include "foundation/controls/ui/SpreadList.h"
#include "document/DesignState.h"
#include "printer/CDocDevManager.h"
#include "properties/ImageEditSdk.h"
#include "properties/ImageEditStore.h"
#include "properties/ui/CImageEditDlg.h"
#include "properties/ui/RecordGridSelection.h"
#include "shell/core/ShellIds.h"
#include "shell/project/ProjectOperations.h"

#include "foundation/PromptService.h"
#include "foundation/ProgramLog.h"
#include "platform/win/WindowMessage.h"

#include <QCoreApplication>

ProgramRecordPane::ProgramRecordPane(ProjectOperations &projects)
    : m_projects(projects), m_programDialogs(std::make_unique<ProgramEncodingDialogs>(theVantaDB)),
      m_cardPreview(std::make_unique<FrameCardPreview>(theVantaDB))
{
    m_cardPreview->setFilterCombos([this] {
        if (m_view)
            m_view->page().InitFilterCombos();
    });
}

// Defaulted here because the header only forward-declares the types its unique_ptr members delete.
ProgramRecordPane::~ProgramRecordPane() = default;

void ProgramRecordPane::showRecordInPane(int row, int select)
{
    theVantaDB.ShowRecordInPane(row, select != 0);
}

QWidget *ProgramRecordPane::databaseView()
{
    return m_view;
}

void ProgramRecordPane::attachFrame(CMainFrame &frame, CommandMap &frameCommands)
{
    m_frame = &frame;
    m_programDialogs->setFrame(&frame);
    // A plug-in chosen from the contact or contactless popup opens its encoding field
    // dialog as the view's own command would.
    if (FramePluginMenus *menus = frame.pluginMenus())
        menus->setEncodingFieldDialog([this](int kind) {
            // Kind 1 opens the IC dialog; every other value opens the RF one.
            if (m_view)
                m_view->OnEncodingField(kind == 1 ? CVantaDBView::IcEncodingField : CVantaDBView::RfEncodingField);
            else
                Utils::WriteLog(u"CMainFrame::OnPluginCommand", u"no database view: the encoding field dialog is not opened");
        });
    // The commands get a function that looks the view up, not a pointer, so the frame can be
    // attached before the view exists.
    m_databaseCommands = std::make_unique<FrameDatabaseCommands>(frame, *m_cardPreview, [this] { return m_view.data(); });
    m_databaseCommands->registerCommands(frameCommands);
    // Relies on the search modes being consecutive numbers; each handler captures its own mode by
    // value.
    for (int mode = CSearchDlg::TextMode; mode <= CSearchDlg::UnprintedMode; ++mode)
        frameCommands.add(CSearchDlg::commandOf(mode), [this, mode] { OnFindCard(mode); });
}

QWidget *ProgramRecordPane::createDatabaseView(QWidget *parent)
{
    // A second call returns the living view and ignores parent. If Qt has deleted the view, a new
    // one is made and both adapters are replaced, since they are bound to the old view's grid.
    if (!m_view) {
        m_view = new CVantaDBView(theVantaDB, this, *m_programDialogs, parent);
        m_cardPage = std::make_unique<RecordGridCardPage>(theVantaDB, m_view->page().recordView(), this);
        m_printRows = std::make_unique<RecordGridPrintRows>(m_view->page().grid());
    }
    return m_view;
}

CardGridPage *ProgramRecordPane::cardGridPage()
{
    // Tests the view, not m_cardPage: the adapter outlives a view deleted by Qt and would then
    // refer to a dead grid.
    return m_view ? m_cardPage.get() : nullptr;
}

PrintGridRows *ProgramRecordPane::printGridRows()
{
    return m_view ? m_printRows.get() : nullptr;
}

QWidget *ProgramRecordPane::createFieldPane(QWidget *parent)
{
    if (!m_fieldPane) {
        m_fieldPane = new CVantaDBPaneDlg(theVantaDB, this, parent);
        m_fieldPane->setImageEditor(
            [this](const ImageEditRequest &request, QWidget *owner) { return runImageEditor(request, owner); });
        theVantaDB.setFieldGrid(m_fieldPane);
        m_fieldPane->setPreviewRenderer(&FrameCardPreview::render);
        m_cardPreview->setPane(m_fieldPane);
    }
    return m_fieldPane;
}

// True means the dialog was run, whatever the operator did in it; false means there was no view or
// the picture did not load.
bool ProgramRecordPane::runImageEditor(const ImageEditRequest &request, QWidget *owner)
{
    if (!m_view)
        return false;
    Comm60ImageEditSdk sdk;
    // A row without a record yields nullopt instead of an index.
    const RecordGridSelection grid(m_view->page().grid(), [](int row) -> std::optional<qint64> {
        if (!theVantaDB.HasRecordRow(row))
            return std::nullopt;
        return theVantaDB.GetRecordIndex(row);
    });
    ImageEditStore store(theVantaDB.cardDatabase(), grid, [this](int row) { showRecord(row, 0); });
    CImageEditDlg dialog(sdk, store, owner);
    if (!dialog.LoadFieldImage(request.designPath, request.fieldName, request.picturePath, request.settings))
        return false;
    if (m_dialogRunner)
        m_dialogRunner(dialog);
    else
        dialog.exec();
    return true;
}

const CommandMap *ProgramRecordPane::viewCommands()
{
    return m_view ? &m_view->commands() : nullptr;
}

void ProgramRecordPane::refreshTexts()
{
    if (m_view)
        m_view->refreshTexts();
}

void ProgramRecordPane::OnFindCard(int mode)
{
    if (g_docDevManager.m_open_state != CDocDevManager::Open || !theVantaDB.HasFilteredRecords()) {
        Prompts::show(PromptKind::Error, QStringLiteral("M0059"));
        return;
    }
    CSearchDlg dialog(theVantaDB, mode, this, m_frame);
    if (m_dialogRunner)
        m_dialogRunner(dialog);
    else
        dialog.exec();
}

void ProgramRecordPane::showRecord(int row, int select)
{
    // The event queue takes ownership of the message, and the call returns before the record is
    // shown. Without a frame the record is shown before returning.
    if (m_frame)
        QCoreApplication::postEvent(m_frame, new WindowMessage(ShellIds::UM_SHOWRECORD, WPARAM(row), LPARAM(select)));
    else
        showRecordInPane(row, select);
}

void ProgramRecordPane::setRibbonState(int state)
{
    if (m_frame)
        m_frame->SetRibbonState(state);
}

bool ProgramRecordPane::frameCommandEnabled(int id) const
{
    return m_frame && m_frame->router().stateOf(id).enabled;
}

void ProgramRecordPane::runFrameCommand(int id)
{
    if (m_frame)
        m_frame->router().route(id);
}

void ProgramRecordPane::storeMagneticSetup()
{
    ProgramMagneticSettings settings(theVantaDB);
    // Done before the frame check, so without a frame the design's record in memory is still
    // handed the settings.
    settings.setMagSettingsToDocDev(DesignState::current().DocDevModeRecord);
    if (!m_frame) {
        Utils::WriteLog(u"ProgramRecordPane::storeMagneticSetup", u"no frame: the design is not saved");
        return;
    }
    // The design is saved from the design workspace, as a save there would.
    m_frame->SetWorkspace(true);
    m_projects.saveDesign();
    m_frame->SetWorkspace(false);
}

void ProgramRecordPane::SaveSelection()
{
    if (m_view)
        m_view->page().SaveSelection();
}

void ProgramRecordPane::RestoreSelection()
{
    if (m_view)
        m_view->page().RestoreSelection();
}

void ProgramRecordPane::ClearGrid()
{
    if (m_view)
        m_view->page().ClearGrid();
}

// The callback keeps a reference to projects, which must therefore outlive this object.
ProgramFieldTable::ProgramFieldTable(ProjectOperations &projects)
{
    // A rename saves the design and reads its fields again before the binding list is
    // reloaded, so the renamed field finds its binding.
    theVantaDB.setDesignSaver([&projects] { return projects.saveDesign() && theVantaDB.CheckVDZFieldInfo(); });
}

ProgramFieldTable::~ProgramFieldTable()
{
    theVantaDB.setDesignSaver(nullptr);
}

bool ProgramFieldTable::renameField(const QString &oldName, const QString &newName)
{
    // True also means nothing had to be done. Whole names are compared: with "Name|Photo", "Photo"
    // is found but "Pho" is not.
    if (theVantaDB.m_projectFilePath.isEmpty() || !theVantaDB.m_vdzFields.split(u'|').contains(oldName))
        return true;
    return theVantaDB.RenameBindingField(oldName, newName);
}

bool ProgramFieldTable::dropField(const QString &name)
{
    // Unlike a rename, the field is not looked up in m_vdzFields first; an open database is
    // required instead.
    if (theVantaDB.m_projectFilePath.isEmpty() || !theVantaDB.cardDatabase().isOpen())
        return true;
    return theVantaDB.DropFieldColumns(name);
}
