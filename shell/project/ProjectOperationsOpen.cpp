// Opening a project or a lone design: the refusals that keep a file from opening, the
// card database's check, and the records and design shown once it is open.

#include "ProjectOperations.h"
#include "ProjectOperationsShared.h"

#include "platform/win/NoLinkFile.h"

#include "database/CVantaDB.h"
#include "database/DatabaseConstants.h"

#include "view/DesignViewModel.h"

#include "document/DesignState.h"
#include "document/FieldList.h"
#include "document/designfile/CDDoc.h"
#include "document/designfile/DesignFileHost.h"

#include "printer/CDocDevManager.h"

#include "foundation/ProgramLog.h"
#include "foundation/PromptService.h"
#include "foundation/texts/BusyState.h"
#include "foundation/texts/SystemReason.h"
#include "foundation/texts/TextLookup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

using namespace ProjectOperationsShared;

namespace {

// M0055 with the design file that was not found on a line of its own; false.
bool designMissing(const QString &designPath)
{
    Prompts::show(PromptKind::Error, QStringLiteral("M0055"), {QDir::toNativeSeparators(designPath)});
    return false;
}

} // namespace

bool ProjectOperations::designReads(const QString &designPath)
{
    const DesignRead read = CDDoc::ReadDesign(designPath, m_fileHost);
    if (read.outcome == DesignRead::Unreadable)
        return designMissing(designPath);
    return read.outcome == DesignRead::Read;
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
    // A project reached through a link to its folder is opened where it lies: the card
    // database is never opened through a link, and the open project is known as itself.
    const QFileInfo requestedInfo(requested);
    const QString realFolder = requestedInfo.absoluteDir().canonicalPath();
    const QString given = realFolder.isEmpty() ? requestedInfo.absoluteFilePath()
                                               : realFolder + u'/' + requestedInfo.fileName();
    // The target is checked before the open project is saved or closed: a missing or
    // damaged file leaves it as it was.
    if (!QFileInfo(given).isFile())
        return isDesignPath(given) ? designMissing(given) : error("M0109");
    if (!designReads(designPathOf(given)))
        return 0;
    // Two copies of the program on one project would each save and restore its files
    // under the other.
    if (openElsewhere(given))
        return 0;
    if (generatedFolderRefused(given))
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
        designMissing(m_db.m_vdz_path);
        return openFailed();
    }
    if (!m_design.document().OnOpenDocument(m_db.m_vdz_path))
        return openFailed();

    if (designOnly && !DesignState::current().FieldList.empty()) {
        if (ask("M0095")) {
            CDDoc::UnbindAllFields(DesignState::current());
            FieldList::ClearFieldList(DesignState::current());
            if (!saveDesign())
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

bool ProjectOperations::generatedFolderRefused(const QString &path)
{
    const QString folder = CVantaDB::unwritableGeneratedFolder(QFileInfo(path).path());
    if (folder.isEmpty())
        return false;
    const QFileInfo info(folder);
    Utils::WriteLogForced(u"CMainFrame::OpenProject", u"FOLDER NOT WRITABLE HERE: %s (owner %s)", folder, info.owner());
    Prompts::show(PromptKind::Error, QStringLiteral("PROJECT_FOLDER_NOT_WRITABLE"),
                  {QDir::toNativeSeparators(folder), Utils::AccountName(info.ownerId()), QDir::toNativeSeparators(path)});
    return true;
}

bool ProjectOperations::openAcceptedByReading()
{
    if (!QFileInfo::exists(m_db.m_vdz_path))
        return designMissing(m_db.m_vdz_path);
    // Without a card database one is made once the project is open.
    if (!QFileInfo::exists(m_db.m_databasePath))
        return true;
    if (m_db.refuseUnusableDatabase())
        return false;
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
    Prompts::show(PromptKind::Error, QStringLiteral("CARD_TABLE_KEYS_REFUSED"),
                  {m_db.m_tableName, QDir::toNativeSeparators(m_db.m_databasePath), fault});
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
        m_db.readThroughDamagedAtOpen();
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
