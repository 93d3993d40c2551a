#include "ProjectOperations.h"

#include "platform/win/NoLinkFile.h"

#include "database/CVantaDB.h"
#include "database/DatabaseConstants.h"
#include "database/ProjectFileCopy.h"

#include "view/DesignViewModel.h"

#include "document/DesignState.h"
#include "document/FieldList.h"
#include "document/designfile/CDDoc.h"
#include "document/designfile/DesignFileHost.h"
#include "document/designfile/DesignSelection.h"

#include "printer/CDocDevManager.h"

#include "foundation/ProgramLog.h"
#include "foundation/ProjectPaths.h"
#include "foundation/TempImages.h"
#include "foundation/PromptService.h"
#include "foundation/texts/BusyState.h"
#include "foundation/texts/MessageBoxes.h"
#include "foundation/texts/TextLookup.h"


#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <memory>

namespace {

// The card preview's pages held while an open runs (PreviewImages::holdPages).
class HeldPreviewPages
{
public:
    explicit HeldPreviewPages(PreviewImages *previews) : m_previews(previews)
    {
        if (m_previews)
            m_previews->holdPages(true);
    }
    ~HeldPreviewPages()
    {
        if (m_previews)
            m_previews->holdPages(false);
    }
    HeldPreviewPages(const HeldPreviewPages &) = delete;
    HeldPreviewPages &operator=(const HeldPreviewPages &) = delete;

private:
    PreviewImages *m_previews;
};

// The longest file name the file systems take, in bytes.
constexpr int kMaxFileNameBytes = 255;

using BusyScope = BusyState::Scope;

bool error(const char *key)
{
    Prompts::show(PromptKind::Error, QString::fromLatin1(key));
    return false;
}

// M0115 with the reason: the file and the system's words.
bool backupFailed(const Status &reason)
{
    Prompts::showFailure(PromptKind::Error, QStringLiteral("M0115"), reason);
    return false;
}

bool ask(const char *key)
{
    BusyState::instance().end();
    return Prompts::show(PromptKind::Question, QString::fromLatin1(key)) == PromptButton::Ok;
}

} // namespace

ProjectOperations::ProjectOperations(CVantaDB &database, DesignViewModel &design, DesignFileHost &fileHost)
    : m_db(database), m_design(design), m_fileHost(fileHost)
{
    Utils::SetProjectPaths(&m_db);
}

ProjectOperations::~ProjectOperations()
{
    Utils::SetProjectPaths(nullptr);
}

ProjectOperations::Running::Running(ProjectOperations &operations) : m_operations(operations)
{
    ++m_operations.m_running;
}

ProjectOperations::Running::~Running()
{
    if (--m_operations.m_running > 0)
        return;
    for (std::function<void()> &call : std::exchange(m_operations.m_afterOperation, {}))
        QTimer::singleShot(0, std::move(call));
}

void ProjectOperations::afterOperation(std::function<void()> call)
{
    if (m_running == 0) {
        call();
        return;
    }
    m_afterOperation.append(std::move(call));
}

bool ProjectOperations::isValidProjectName(const QString &name)
{
    if (name.isEmpty() || name.contains(u' ') || name == u"." || name == u"..")
        return false;
    for (const QChar c : name) {
        // One path component, no control characters, nothing a file system refuses.
        if (c.unicode() < 0x20 || QStringView(u"/\\:*?\"<>|").contains(c))
            return false;
    }
    for (const QStringView reserved : {QStringView(u"INDEX_"), QStringView(u"PRTMARK"), QStringView(u"PRTINFO")}) {
        if (name.compare(reserved, Qt::CaseInsensitive) == 0)
            return false;
    }
    return (name + QStringLiteral(".vdq")).toUtf8().size() <= kMaxFileNameBytes;
}

bool ProjectOperations::isDesignPath(const QString &path)
{
    return QFileInfo(path).suffix().compare(u"vdz", Qt::CaseInsensitive) == 0;
}

QString ProjectOperations::designPathOf(const QString &path)
{
    if (isDesignPath(path))
        return path;
    const QFileInfo info(path);
    return info.path() + u'/' + info.completeBaseName() + QStringLiteral(".vdz");
}

bool ProjectOperations::designReads(const QString &designPath)
{
    const DesignRead read = CDDoc::ReadDesign(designPath, m_fileHost);
    if (read.outcome == DesignRead::Unreadable)
        return error("M0055");
    return read.outcome == DesignRead::Read;
}

void ProjectOperations::newDesign()
{
    m_design.document().OnNewDocument();
    m_fileHost.initialUpdate();
}

bool ProjectOperations::CreateProjectFolder(const QString &name, const QString &location, int *errorFlag)
{
    const auto fail = [errorFlag](bool shown) {
        (void)shown;
        if (errorFlag)
            *errorFlag = 1;
        return false;
    };
    if (errorFlag)
        *errorFlag = 0;
    m_db.ClearProject();
    if (name.isEmpty())
        return fail(error("M0031"));
    if (!isValidProjectName(name)) {
        Prompts::show(PromptKind::Info, QStringLiteral("M0030"));
        return fail(false);
    }
    if (location.isEmpty())
        return fail(error("M0029"));
    QString folder = QDir::fromNativeSeparators(location);
    if (!folder.endsWith(u'/'))
        folder += u'/';
    folder += name + u'/';
    if (QFileInfo::exists(folder)) {
        Prompts::show(PromptKind::Info, QStringLiteral("M0028"));
        return fail(false);
    }
    m_db.setProject(folder, name);
    // The paths first (which makes ImageTmp inside the folder), then the Backup folder.
    m_db.SetProjectPaths();
    if (!QDir().mkpath(folder) || !NoLinkFile::makeFolders(folder, m_db.m_backupFolder)) {
        Utils::WriteLog(u"CMainFrame::CreateProjectFolder", u"cannot create %s", m_db.m_backupFolder);
        m_db.ClearProject();
        return fail(error("M0109"));
    }
    // The new project is this copy's from the start.
    if (!lockProject(m_db.m_projectFilePath)) {
        m_db.ClearProject();
        return fail(true);
    }
    return true;
}

bool ProjectOperations::refusedWhilePrinting(QStringView logTag)
{
    if (!m_parts.printing || !m_parts.printing->hasCardInRun())
        return false;
    Utils::WriteLog(logTag, u"HAS PRINTING DATA");
    BusyState::instance().end();
    Prompts::show(PromptKind::Error, QStringLiteral("M0046"));
    return true;
}

ProjectOperations::SaveAnswer ProjectOperations::askSave(const QString &question)
{
    BusyState::instance().end();
    switch (Prompts::show(PromptKind::SaveQuestion, question)) {
    case PromptButton::Ok:
        return SaveAnswer::Save;
    case PromptButton::Cancel:
        return SaveAnswer::Discard;
    case PromptButton::Dismissed:
        break;
    }
    Utils::WriteLog(u"CMainFrame::SaveProject", u"QUESTION CLOSED WITHOUT AN ANSWER: NOTHING CHANGES");
    return SaveAnswer::Stay;
}

bool ProjectOperations::settleUnsavedDrawing(bool *madeProject, QStringView logTag)
{
    if (madeProject)
        *madeProject = false;
    if (!drawingUnsaved())
        return true;
    Utils::WriteLog(logTag, u"NOT OPEND  PROJECT, But CHANGED VDZ");
    switch (askSave()) {
    case SaveAnswer::Discard:
        m_design.SetModifiedFlag(false);
        return true;
    case SaveAnswer::Stay:
        return false;
    case SaveAnswer::Save:
        break;
    }
    // The drawing is kept only in a project: without one nothing goes on.
    const bool made = m_frame && m_frame->runNewProject();
    if (madeProject)
        *madeProject = made;
    return made;
}

bool ProjectOperations::drawingUnsaved() const
{
    return g_docDevManager.m_open_state == CDocDevManager::NothingOpen && m_db.m_projectFolder.isEmpty()
           && m_design.isModified();
}

bool ProjectOperations::letDrawingGoForImport()
{
    if (!drawingUnsaved())
        return true;
    Utils::WriteLog(u"CNewProjectDlg::OnBnClickedBtnSetProject", u"CHANGED VDZ, AND A DESIGN TO IMPORT");
    // The save question's OK cannot keep the drawing here (the import takes its place):
    // the operator is told so and goes on, or returns to the dialog.
    BusyState::instance().end();
    if (Prompts::show(PromptKind::Question, QStringLiteral("IMPORT_REPLACES_DRAWING")) != PromptButton::Ok) {
        Utils::WriteLog(u"CNewProjectDlg::OnBnClickedBtnSetProject", u"DRAWING KEPT: BACK TO THE DIALOG");
        return false;
    }
    m_design.SetModifiedFlag(false);
    return true;
}

bool ProjectOperations::openElsewhere(const QString &path)
{
    return !m_projectLock.mayOpen(path, m_afterRefusal);
}

bool ProjectOperations::lockProject(const QString &path)
{
    return m_projectLock.take(path, m_afterRefusal);
}

bool ProjectOperations::openAtStart(const QString &path)
{
    const auto restore = qScopeGuard([this] { m_afterRefusal = ProjectLock::AfterRefusal::WindowStays; });
    m_afterRefusal = ProjectLock::AfterRefusal::ProgramEnds;
    return OpenProject(path) != 0;
}

bool ProjectOperations::openFailed()
{
    CloseProject();
    return false;
}

int ProjectOperations::OpenProject(const QString &requested)
{
    constexpr QStringView tag = u"CMainFrame::OpenProject";
    Utils::WriteLog(tag, u"OPEN PROJECT");
    const Running running(*this);
    BusyScope busy;
    if (requested.isEmpty())
        return 0;
    // A card at the printer keeps its project open: its mark and log entry go there.
    if (refusedWhilePrinting(tag))
        return 0;
    const QString given = QFileInfo(requested).absoluteFilePath();
    // The target is checked before the open project is saved or closed: a missing or
    // damaged file leaves it as it was.
    if (!QFileInfo(given).isFile())
        return error(isDesignPath(given) ? "M0055" : "M0109");
    if (!designReads(designPathOf(given)))
        return 0;
    // Two copies of the program on one project would each save and restore its files
    // under the other.
    if (openElsewhere(given))
        return 0;

    if (g_docDevManager.m_open_state == CDocDevManager::Open) {
        if (SaveProject() == 0)
            return 0;
        CloseProject();
        BusyState::instance().begin();
    } else {
        bool made = false;
        if (!settleUnsavedDrawing(&made))
            return 0;
        if (made) {
            // The drawing was just written into its new project: nothing left to ask.
            CloseProject();
            BusyState::instance().begin();
        }
    }
    g_docDevManager.m_open_state = CDocDevManager::Opening;
    const HeldPreviewPages held(m_parts.previews);
    m_db.ClearProject();
    m_marksFailureTold = false;

    QString path = given;
    bool designOnly = isDesignPath(path);
    if (m_frame)
        m_frame->setLastProjectPath(path);
    const QFileInfo info(path);
    // An open refused leaves no ImageTmp folder it made behind.
    const QString imageTmp = info.path() + u'/' + QString(DatabaseConstants::kImageTmpFolder).chopped(1);
    const bool imageTmpBefore = QFileInfo::exists(imageTmp);
    const auto leaveNoImageTmp = qScopeGuard([&] {
        if (!imageTmpBefore && g_docDevManager.m_open_state != CDocDevManager::Open)
            NoLinkFile::removeFolder(info.path(), imageTmp);
    });
    m_db.setProject(info.path(), info.completeBaseName());
    m_db.SetProjectPaths();
    const bool hasProjectFiles = QFileInfo::exists(m_db.m_projectFilePath) && QFileInfo::exists(m_db.m_databasePath);
    if (!lockProject(path))
        return openFailed();
    // A folder the program writes and empties on its own that is a link would have it
    // write into, or delete, whatever the link names: such a project, or a lone design
    // with such a folder beside it, is not opened.
    if (const QString linked = m_db.linkedGeneratedFolder(); !linked.isEmpty()) {
        Utils::WriteLog(tag, u"LINKED PROJECT FOLDER %s", linked);
        if (designOnly && !hasProjectFiles)
            Prompts::show(PromptKind::Error, QStringLiteral("DESIGN_FOLDER_IS_LINK"), {linked, path});
        else
            Prompts::show(PromptKind::Error, QStringLiteral("PROJECT_FOLDER_IS_LINK"), {linked});
        return openFailed();
    }
    if (designOnly && hasProjectFiles) {
        path = m_db.m_projectFilePath;
        designOnly = false;
    } else if (designOnly) {
        // The file as it is named on disk, whatever the case of its extension.
        m_db.m_vdz_path = path;
    } else {
        m_db.m_projectFilePath = path;
    }

    m_cardKeysJudged = false;
    const auto judged = qScopeGuard([this] { m_cardKeysJudged = false; });
    if (!m_db.OpenProjectFile(path, designOnly ? 0 : 1, nullptr, [this] { return openAcceptedByReading(); }))
        return openFailed();
    if (designOnly) {
        Utils::WriteLog(tag, u"OPEN VDZ");
        g_docDevManager.ProjectKind = CDocDevManager::DesignOnly;
    } else {
        Utils::WriteLog(tag, u"OPEN VDQ");
        g_docDevManager.ProjectKind = CDocDevManager::Project;
        if (m_frame)
            m_frame->ensureDatabaseView();
    }

    Utils::WriteLog(u"CMainFrame::CheckVDZFile", u"m_vdz_path = %s", m_db.m_vdz_path);
    if (!QFileInfo::exists(m_db.m_vdz_path)) {
        error("M0055");
        return openFailed();
    }
    if (!m_design.document().OnOpenDocument(m_db.m_vdz_path))
        return openFailed();

    if (designOnly && !DesignState::current().FieldList.empty()) {
        if (ask("M0095")) {
            CDDoc::UnbindAllFields(DesignState::current());
            FieldList::ClearFieldList(DesignState::current());
            if (!m_design.document().OnSaveDocument(m_db.m_vdz_path))
                return openFailed();
        }
        BusyState::instance().begin();
        Utils::WriteLog(u"CMainFrame::CheckVDZFile", u"m_vdz_path = %s", m_db.m_vdz_path);
        if (!m_design.document().OnOpenDocument(m_db.m_vdz_path))
            return openFailed();
    }

    if (designOnly) {
        if (!m_parts.fields->CheckVDZFieldInfo()) {
            error("M0034");
            return openFailed();
        }
    } else if (!CheckDBFile()) {
        return openFailed();
    }
    if (!AfterOpenProject())
        return openFailed();
    // Only a project that opened is a recent one.
    if (!designOnly && m_frame)
        m_frame->addRecentFile(path);
    return 1;
}

bool ProjectOperations::openAcceptedByReading()
{
    if (!QFileInfo::exists(m_db.m_vdz_path)) {
        error("M0055");
        return false;
    }
    // Without a card database one is made once the project is open.
    if (!QFileInfo::exists(m_db.m_databasePath))
        return true;
    if (!m_db.OpenDatabase()) {
        error("M0109");
        return false;
    }
    // The table the open takes: the project's own, or else the database's lone table,
    // which is given the project's name later (a write, so not here).
    QString table = m_db.m_tableName.isEmpty() ? CVantaDB::tableNameFor(m_db.m_projectName) : m_db.m_tableName;
    int named = 0;
    // SQLite finds a name in any case, and a view in the table's place is judged (and
    // refused) as the table.
    if (!m_db.cardDatabase().PrepareQueryGetInt(
            QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type IN ('table', 'view') AND name = ? "
                           "COLLATE NOCASE;"),
            named, {table})) {
        error("M0109");
        return false;
    }
    if (named == 0 && !m_db.cardDatabase().GetTableName(table))
        return true;
    const QString tableName = std::exchange(m_db.m_tableName, table);
    const auto restore = qScopeGuard([&] { m_db.m_tableName = tableName; });
    if (cardKeysRefused())
        return false;
    m_cardKeysJudged = true;
    return true;
}

bool ProjectOperations::cardKeysRefused()
{
    const QString fault = m_db.cardKeyFault();
    if (fault.isEmpty())
        return false;
    Utils::WriteLogForced(u"CMainFrame::CheckDBFile", u"CARD KEYS REFUSED: %s", fault);
    QStringList arguments{m_db.m_tableName, QDir::toNativeSeparators(m_db.m_databasePath), fault};
    // Named on the command line, the project not opened ends the program.
    if (m_afterRefusal == ProjectLock::AfterRefusal::ProgramEnds)
        arguments << Utils::GetMsgString(u"PROGRAM_ENDS_AFTER_OK");
    Prompts::show(PromptKind::Error, QStringLiteral("CARD_TABLE_KEYS_REFUSED"), arguments);
    return true;
}

int ProjectOperations::CheckDBFile(int *errorFlag)
{
    constexpr QStringView tag = u"CMainFrame::CheckDBFile";
    const auto fail = [errorFlag] {
        if (errorFlag)
            *errorFlag = 1;
        return 0;
    };
    if (errorFlag)
        *errorFlag = 0;
    if (m_db.m_tableName.isEmpty()) {
        Utils::WriteLog(tag, u"NOT EXIST TABLE NAME");
        m_db.SetDefaultTableName();
    }
    // A new project has no project file read yet to say where its records are: they are
    // in the card database made here. Without it the card table was never loaded and
    // every import into the new project was refused until it was reopened.
    if (m_db.m_databaseKind == 0)
        m_db.m_databaseKind = 2;
    if (!QFileInfo::exists(m_db.m_databasePath)) {
        if (!m_db.CreateCardTable(QString())) {
            error("M0026");
            return fail();
        }
        return 1;
    }
    // Opening shows its own box on failure, saying why; this one says the project
    // could not be opened.
    if (!m_db.OpenDatabase()) {
        error("M0109");
        return fail();
    }
    // An existing table is taken as it is; a lone other table is given its name. One
    // that cannot be read or renamed stops the open: a new empty table beside it would
    // hide its records.
    switch (m_db.checkTableName(m_db.m_tableName)) {
    case CVantaDB::TableCheck::Present:
        if (!m_cardKeysJudged && cardKeysRefused())
            return fail();
        return 1;
    case CVantaDB::TableCheck::Unreadable:
        error("M0109");
        return fail();
    case CVantaDB::TableCheck::NotRenamed:
        error("M0127");
        return fail();
    case CVantaDB::TableCheck::NoTable:
        break;
    }
    Utils::WriteLog(tag, u"NOT EXIST TABLE");
    if (!m_db.CreateCardTable(QString())) {
        error("M0026");
        return fail();
    }
    return 1;
}

bool ProjectOperations::AfterOpenProject()
{
    constexpr QStringView tag = u"CMainFrame::AfterOpenProject";
    BusyScope busy;
    // The design is opened in the libraries and its fields read again before the first
    // record is shown: its pages are rendered once, with that record.
    const HeldPreviewPages held(m_parts.previews);
    const bool project = g_docDevManager.ProjectKind == CDocDevManager::Project;
    m_db.m_documentPrinterName = g_docDevManager.m_globalDocDevMode.deviceName();
    if (m_frame)
        m_frame->setRibbonState(4);
    if (project)
        m_parts.plugins->RefreshPluginMenus();
    m_parts.device->ReCreateMask();

    const QString title = m_db.m_projectName + (project ? QStringLiteral(".vdq") : QStringLiteral(".vdz"));
    if (m_frame)
        m_frame->setDocumentTitle(title);

    if (DesignState::current().LaserDesignFlag != 0) {
        // A laser design cannot be shown without its printer.
        if (!m_parts.device->SetLaserMode())
            return error("M0109");
    } else if (!m_parts.sdk->RefreshVDZ(m_db.m_vdz_path)) {
        return error("M0034");
    }

    m_db.m_modified = 1;
    g_docDevManager.m_open_state = CDocDevManager::Open;
    m_db.m_currentRow = 2;
    m_db.m_selectedRows.clear();
    Utils::WriteLog(tag, u"SetTitle = %s", title);
    loadRecords();
    return true;
}

int ProjectOperations::CloseProject()
{
    // Results already in are the closing project's: recorded while it is still open.
    if (m_parts.printing)
        m_parts.printing->projectClosing();
    g_docDevManager.m_open_state = CDocDevManager::NothingOpen;
    m_db.ClearProject();
    m_marksFailureTold = false;
    m_db.m_modified = 0;
    m_design.SetModifiedFlag(false);
    // The record commands go with the project: left on, they reached a closed card
    // database.
    if (m_frame) {
        m_frame->setRibbonState(0);
        m_frame->setDocumentTitle(QString());
    }
    m_projectLock.release();
    newDesign();
    BusyState::instance().end();
    return 1;
}

bool ProjectOperations::windowChanged() const
{
    if (!m_frame)
        return false;
    return m_frame->frameMaximised() != m_frame->designWindowMaximised()
           || (!m_frame->frameMaximised() && m_frame->frameRect() != m_frame->designWindowRect());
}

void ProjectOperations::storeWindow()
{
    if (m_frame)
        m_frame->setDesignWindow(m_frame->frameRect(), m_frame->frameMaximised());
}

bool ProjectOperations::saveDesign()
{
    const Status saved = m_design.document().OnSaveDocument(m_db.m_vdz_path);
    if (!saved) {
        // The document's own report, with the reason (a full disk, a file that cannot be
        // replaced), is the box's text.
        Utils::ErrorBox(saved.message());
        return false;
    }
    m_design.SetModifiedFlag(false);
    return true;
}

bool ProjectOperations::PrepareDatabasePage()
{
    if (g_docDevManager.m_open_state != CDocDevManager::Open)
        return true;
    Utils::WriteLog(u"CMainFrame::CheckModifiedDocument", u"isModify = %d", m_design.isModified() ? 1 : 0);
    if (m_design.isModified() && !m_db.m_vdz_path.isEmpty()) {
        if (!saveDesign())
            return false;
        if (!m_parts.fields->CheckVDZFieldInfo()) {
            Prompts::show(PromptKind::Error, QStringLiteral("M0034"));
            return false;
        }
    }
    return m_parts.fields->RefreshFieldInfo();
}

bool ProjectOperations::reloadDesign()
{
    const int side = m_design.currentSide();
    if (!m_design.document().OnOpenDocument(m_db.m_vdz_path))
        return false;
    m_design.SetModifiedFlag(false);
    m_design.SetCurrentSide(side, m_design.SidePanelMask[side], m_design.SideCurrentPanel[side], true);
    if (m_frame)
        m_frame->updatePanelTerms();
    return true;
}

bool ProjectOperations::saveProjectFiles()
{
    if (!saveDesign())
        return false;
    Utils::WriteLog(u"CMainFrame::SaveVDQ", u"SAVE VDQ");
    {
        // The design goes into the printer libraries twice and the record is shown again:
        // the card's pages are rendered once, after.
        const HeldPreviewPages held(m_parts.previews);
        if (!m_parts.fields->RefreshFieldInfo())
            return false;
        if (!SaveTempVDQ())
            return false;
    }
    // Marks a discard could not set again go into this save's Backup copy. Still not
    // set, they stay in their file for the next save or open: the save goes ahead.
    const bool marksWaited = m_db.marksPending();
    if (marksWaited) {
        if (const auto marked = m_db.markPrintedSinceBackup(); !marked)
            tellMarksNotSet("PRINTED_MARKS_NOT_SET", marked.status());
    }
    // The marks of results that came in while the save was asked for go into the copy too.
    if (m_parts.printing)
        m_parts.printing->recordQueuedResults();
    const quint64 printedBefore = m_db.printedSinceBackup().position();
    if (const Status backedUp = m_db.BackupProjectFiles(); !backedUp)
        return backupFailed(backedUp);
    // The Backup copy holds every printed mark recorded before it was made.
    m_db.backupCopyMade(printedBefore);
    if (marksWaited && !m_db.marksPending())
        m_db.dropPendingMarks();
    return true;
}

void ProjectOperations::tellMarksNotSet(const char *key, const Status &reason)
{
    // Once for the project: a second failure of the same list tells nothing new.
    if (m_marksFailureTold) {
        Utils::WriteLog(u"CMainFrame::SaveProject", u"PRINTED MARKS STILL NOT SET: %s", reason.message());
        return;
    }
    m_marksFailureTold = true;
    BusyState::instance().end();
    Prompts::showFailure(PromptKind::Error, QString::fromLatin1(key), reason);
}

bool ProjectOperations::restoreDesign()
{
    m_design.SetModifiedFlag(false);
    if (!QFileInfo(m_db.m_backupFolder).isDir()) {
        Prompts::showFailure(PromptKind::Error, QStringLiteral("M0124"),
                             Status::failure(ProjectFileCopy::failureText(m_db.m_backupFolder, ENOENT)));
        return false;
    }
    if (const Status restored = m_db.restoreFromBackup(CVantaDB::ProjectFileKind::Design); !restored) {
        Prompts::showFailure(PromptKind::Error, QStringLiteral("M0124"), restored);
        return false;
    }
    return reloadDesign();
}

bool ProjectOperations::restoreProject(bool takeOutCards)
{
    m_design.SetModifiedFlag(false);
    // No mark is written into the files while they are put back.
    if (m_parts.printing)
        m_parts.printing->recordQueuedResults();
    // The three files are restored as one set, or none of them is.
    if (const Status restored = m_db.restoreProjectFiles(); !restored) {
        Prompts::showFailure(PromptKind::Error, QStringLiteral("M0124"), restored);
        return false;
    }
    // Left in the print windows they would print the discarded values. (A discard that
    // restored nothing leaves them: they hold what the files still hold.)
    const QList<std::pair<qint64, QString>> takenOut = takeOutCards && m_parts.printing
                                                           ? m_parts.printing->dropLeftCards()
                                                           : QList<std::pair<qint64, QString>>();
    // What the session changed goes, but a card printed meanwhile stays printed.
    const Result<PrintedSinceBackup::MarkReport> marked = m_db.markPrintedSinceBackup();
    if (marked)
        m_db.discardStep(CVantaDB::DiscardStep::MarksSet);
    // Only with the marks is the set whole: until then the project file says it is not,
    // and the marks wait in their file for the next save or open.
    m_db.m_backupState = marked ? 1 : 0;
    const bool saved = m_db.SaveProjectFile();
    if (marked && saved) {
        m_db.discardStep(CVantaDB::DiscardStep::ProjectFileWritten);
        m_db.dropPendingMarks();
    }
    m_db.m_modified = 0;
    const bool reloaded = reloadDesign();
    loadRecords();
    // The cards the discard took out of the print windows are named with the printed ones.
    QStringList takenOutLines;
    if (!takenOut.isEmpty())
        takenOutLines << QString() << Utils::GetMsgString(u"DISCARD_CARDS_TAKEN_OUT")
                      << CVantaDB::cardLines("DISCARD_CARDS_TAKEN_OUT_LINE", takenOut);
    const QStringList printedLines = marked ? CVantaDB::markReportLines(*marked) : QStringList();
    if (!marked) {
        // The files were restored: what called the discard goes on.
        tellMarksNotSet("DISCARD_MARKS_NOT_SET", marked.status());
    }
    if (!printedLines.isEmpty() || !takenOutLines.isEmpty()) {
        BusyState::instance().end();
        Prompts::show(PromptKind::Info,
                      printedLines.isEmpty() ? QStringLiteral("DISCARD_CARDS_REPORT") : QStringLiteral("DISCARD_PRINTED_REPORT"),
                      printedLines + takenOutLines);
    }
    if (!saved)
        return error("M0109");
    return reloaded;
}

void ProjectOperations::loadRecords()
{
    if (g_docDevManager.m_open_state != CDocDevManager::Open || g_docDevManager.ProjectKind != CDocDevManager::Project)
        return;
    // The bindings and the record window come from the card database, whatever the
    // modified flag says: the records are shown on whichever tab is showing.
    if (!m_parts.fields->RefreshFieldInfo())
        return;
    if (m_db.m_bindings.isEmpty()) {
        m_parts.databaseView->ClearGrid();
        if (m_frame)
            m_frame->setRibbonState(2);
        return;
    }
    if (m_frame)
        m_frame->setRibbonState(3);
    m_parts.databaseView->RestoreSelection();
    for (int card = 1; card <= 4; ++card)
        m_parts.previews->LoadPreviewImage(card);
}

int ProjectOperations::SaveProject()
{
    constexpr QStringView tag = u"CMainFrame::SaveProject";
    const Running running(*this);
    BusyScope busy;
    // The marks of the cards whose results are in belong to what is saved or kept.
    if (m_parts.printing)
        m_parts.printing->recordQueuedResults();
    const bool moved = windowChanged();
    if (g_docDevManager.ProjectKind == CDocDevManager::DesignOnly) {
        Utils::WriteLog(tag, u"IT'S VDZ");
        if (!moved && !m_db.IsVDZChanged() && !m_design.isModified())
            return 1;
        const SaveAnswer answer = askSave();
        if (answer == SaveAnswer::Stay)
            return 0;
        if (answer == SaveAnswer::Save) {
            Utils::WriteLog(tag, u"SAVE PROJECT");
            storeWindow();
            if (!saveDesign())
                return 0;
            if (const Status backedUp = m_db.BackupVDZFile(); !backedUp)
                return backupFailed(backedUp);
            return 1;
        }
        Utils::WriteLog(tag, u"DO NOT SAVE PROJECT");
        return restoreDesign() ? 1 : 0;
    }

    Utils::WriteLog(tag, u"IT'S VDQ");
    // Records in a card database made in this session (an import into a new project) have
    // no Backup copy yet: only a save makes one, and there is nothing to return them to.
    const bool databaseNeverSaved = m_db.recordsNeverBackedUp();
    if (!moved && !databaseNeverSaved && !m_db.IsVDZChanged() && !m_db.IsVDQChanged() && !m_db.IsDBChanged() && m_db.m_modified == 0
        && !m_design.isModified())
        return 1;
    // Without Backup copies there is nothing to return to: Cancel saves as OK does, and
    // the question says so.
    const bool noBackup = !QFileInfo::exists(m_db.m_backupDesignPath) || databaseNeverSaved;
    const SaveAnswer answer = askSave(noBackup ? QStringLiteral("SAVE_QUESTION_NO_BACKUP") : QStringLiteral("M0045"));
    if (answer == SaveAnswer::Stay)
        return 0;
    if (answer == SaveAnswer::Save) {
        Utils::WriteLog(tag, u"SAVE PROJECT");
        storeWindow();
        return saveProjectFiles() ? 1 : 0;
    }
    // The restore replaces the card database under a card at the printer: its mark and
    // log entry would be lost.
    if (refusedWhilePrinting(tag))
        return 0;
    Utils::WriteLog(tag, u"DO NOT SAVE PROJECT");
    if (noBackup) {
        // Nothing is discarded: the print windows keep their cards.
        Utils::WriteLog(tag, u"BUT NO BACKUP DATA, SO SAVE");
        if (!saveProjectFiles())
            return 0;
        return restoreProject(false) ? 1 : 0;
    }
    return restoreProject(true) ? 1 : 0;
}

int ProjectOperations::SaveTempVDQ(int *errorFlag)
{
    const auto fail = [errorFlag](const char *key) {
        if (key)
            error(key);
        if (errorFlag)
            *errorFlag = 1;
        return 0;
    };
    if (errorFlag)
        *errorFlag = 0;
    Utils::WriteLog(u"CMainFrame::SaveTempVDQ", u"SAVE TEMP VDQ");
    if (!m_parts.fields->CheckVDZFieldInfo())
        return fail("M0034");
    if (!m_parts.fields->SaveBindingInfo())
        return fail("M0109");
    if (!saveDesign())
        return fail(nullptr);
    m_db.m_backupState = 1;
    if (!m_db.SaveProjectFile())
        return fail("M0109");
    m_db.m_modified = 0;
    return 1;
}

int ProjectOperations::SaveVDQ()
{
    const Running running(*this);
    if (!ask("M0116"))
        return 0;
    CDDoc::UnbindAllFields(DesignState::current());
    FieldList::ClearFieldList(DesignState::current());
    if (!saveDesign())
        return 0;
    if (!CheckDBFile())
        return 0;
    return saveProjectFiles() ? 1 : 0;
}

bool ProjectOperations::FinishNewProject(const QString &importPath)
{
    const auto fail = [this] {
        g_docDevManager.m_open_state = CDocDevManager::NothingOpen;
        m_db.ClearProject();
        return false;
    };
    if (!importPath.isEmpty()) {
        // A damaged import file changes nothing.
        if (!designReads(importPath))
            return fail();
        const QString importProject = QFileInfo(importPath).path() + u'/' + QFileInfo(importPath).completeBaseName()
                                      + QStringLiteral(".vdq");
        if ((QFileInfo::exists(importProject) && !m_db.CopyBindingFromProject(importProject))
            || !ProjectFileCopy::copyReplacing(importPath, m_db.m_vdz_path, m_db.m_projectFolder)) {
            error("M0109");
            return fail();
        }
    } else if (!saveDesign()) {
        return fail();
    }
    if (!m_db.SaveProjectFile()) {
        error("M0109");
        return fail();
    }
    if (m_frame) {
        m_frame->ensureDatabaseView();
        m_frame->addRecentFile(m_db.m_projectFilePath);
        m_frame->setLastProjectPath(m_db.m_projectFilePath);
    }
    Utils::WriteLog(u"CMainFrame::CheckVDZFile", u"m_vdz_path = %s", m_db.m_vdz_path);
    if (!QFileInfo::exists(m_db.m_vdz_path)) {
        error("M0055");
        return fail();
    }
    if (!m_design.document().OnOpenDocument(m_db.m_vdz_path) || !CheckDBFile() || !AfterOpenProject())
        return fail();
    return true;
}

bool ProjectOperations::replaceDesign(const QString &path)
{
    if (!designReads(path))
        return false;
    if (!ProjectFileCopy::copyReplacing(path, m_db.m_vdz_path, m_db.m_projectFolder))
        return error("M0109");
    if (!reloadDesign()) {
        m_db.m_modified = 1;
        return false;
    }
    return true;
}

void ProjectOperations::deleteImageTmp()
{
    Utils::DeleteTempFile();
}

bool ProjectOperations::prepareClose()
{
    constexpr QStringView tag = u"CMainFrame::OnClose";
    // A card sent to the printer but not printing yet still comes out: closed now, its
    // record would not be marked. The close waits as every other way out of the project.
    if (refusedWhilePrinting(tag))
        return false;
    // The tab moves for the close only: a refused close shows the tab it found, over the
    // workspace that never changed.
    const int tabBefore = m_frame ? m_frame->currentRibbonTabIndex() : -1;
    if (m_frame && tabBefore == 5)
        m_frame->selectRibbonTabIndex(0);
    const auto refused = [this, tabBefore] {
        if (m_frame && tabBefore >= 0 && m_frame->currentRibbonTabIndex() != tabBefore)
            m_frame->selectRibbonTabIndex(tabBefore);
        return false;
    };
    if (g_docDevManager.m_open_state == CDocDevManager::Open) {
        Utils::WriteLog(tag, u"OPENED PROJECT");
        if (SaveProject() == 0)
            return refused();
        // The cards whose results came in while the question was up.
        m_parts.printing->recordQueuedResults();
        deleteImageTmp();
        return true;
    }
    // The drawing is kept only in a project: without one the frame stays open.
    return settleUnsavedDrawing(nullptr, tag) || refused();
}

bool ProjectOperations::isDatabaseTab(int tabId)
{
    return tabId == 2321 || tabId == 2356;
}

bool ProjectOperations::isDesignTab(int tabId)
{
    return QList<int>{2335, 2336, 2340, 2341, 2346, 2358}.contains(tabId);
}

void ProjectOperations::OnTabChanged(int tabId)
{
    constexpr QStringView tag = u"CMyXTPRibbonBar::OnTabChanged";
    if (tabId == 0)
        tabId = 2341;
    Utils::WriteLog(tag, u"nID = %d", tabId);
    BusyScope busy;
    if (m_design.backgroundLock()) {
        m_design.SetBackgroundMode(m_design.currentSide(), false);
        DesignSelection::ClearSelection(DesignState::current());
    }
    const auto isModified = [this] {
        Utils::WriteLog(u"CMainFrame::CheckModifiedDocument", u"isModify = %d", m_design.isModified() ? 1 : 0);
        return m_design.isModified();
    };
    const auto logState = [tag] {
        Utils::WriteLog(tag, u"g_docDevManager->m_open_state = %d", g_docDevManager.m_open_state);
    };

    if (isDesignTab(tabId)) {
        logState();
        if (g_docDevManager.m_open_state == CDocDevManager::Open) {
            m_parts.databaseView->SaveSelection();
            if (isModified() && !m_db.m_vdz_path.isEmpty() && !saveDesign())
                return;
        }
        if (m_frame)
            m_frame->showWorkspace(true);
        m_db.m_activeRibbonTab = tabId;
        return;
    }
    if (!isDatabaseTab(tabId)) {
        m_db.m_activeRibbonTab = tabId;
        return;
    }

    if (g_docDevManager.m_open_state == CDocDevManager::Open && g_docDevManager.ProjectKind == CDocDevManager::DesignOnly
        && SaveVDQ() != 0) {
        OpenProject(m_db.m_projectFilePath);
        BusyState::instance().begin();
    }
    if (isDatabaseTab(m_db.m_activeRibbonTab) && m_db.m_activeRibbonTab != tabId) {
        if (m_frame)
            m_frame->showWorkspace(false);
        m_db.m_activeRibbonTab = tabId;
        return;
    }
    logState();
    if (g_docDevManager.m_open_state == CDocDevManager::NothingOpen) {
        if (m_frame)
            m_frame->runNewProject();
        BusyState::instance().begin();
    } else if (g_docDevManager.m_open_state == CDocDevManager::Open) {
        if (isModified() || m_db.m_modified != 0) {
            if (!saveDesign())
                return;
            if (!m_parts.fields->RefreshFieldInfo())
                return;
            // Cleared only once the design is safely on disk.
            m_db.m_modified = 0;
        }
        if (g_docDevManager.ProjectKind == CDocDevManager::Project) {
            m_parts.databaseView->RestoreSelection();
            Utils::WriteLog(u"CMainFrame::LoadAllPreview", u"START");
            for (int card = 1; card <= 4; ++card)
                m_parts.previews->LoadPreviewImage(card);
        }
    }
    if (m_frame)
        m_frame->showWorkspace(false);
    if (m_db.m_bindings.isEmpty()) {
        m_parts.databaseView->ClearGrid();
        // A project whose design has no fields shows no records: its card database can
        // be managed, not browsed.
        if (m_frame && g_docDevManager.m_open_state == CDocDevManager::Open
            && g_docDevManager.ProjectKind == CDocDevManager::Project)
            m_frame->setRibbonState(2);
    }
    m_db.m_activeRibbonTab = tabId;
}
