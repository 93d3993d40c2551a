// Saving, discarding and closing: the project's files and their Backup copies, the
// restore a discard makes, and what is settled before a project closes.

#include "ProjectOperations.h"
#include "ProjectOperationsShared.h"

#include "database/CVantaDB.h"
#include "database/ProjectFileCopy.h"

#include "view/DesignViewModel.h"

#include "document/DesignState.h"
#include "document/FieldList.h"
#include "document/designfile/CDDoc.h"

#include "printer/CDocDevManager.h"

#include "foundation/OffGuiThread.h"
#include "foundation/ProgramLog.h"
#include "foundation/TempImages.h"
#include "foundation/PromptService.h"
#include "foundation/texts/BusyState.h"
#include "foundation/texts/MessageBoxes.h"
#include "foundation/texts/TextLookup.h"

#include "foundation/sqlite/SQLiteWrapper.h"
#include "foundation/texts/DatabaseReason.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <cerrno>

using namespace ProjectOperationsShared;

void ProjectOperations::closeCardDatabase()
{
    // The print results in are written into the card database, or held and named, by the
    // mark writer before its connection goes; nothing reads it after.
    if (m_parts.printing)
        m_parts.printing->recordQueuedResults();
    m_db.closeCardDatabase();
}

int ProjectOperations::CloseProject()
{
    // Results already in are the closing project's: recorded while it is still open.
    if (m_parts.printing)
        m_parts.printing->projectClosing();
    closeCardDatabase();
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
    CDDoc &document = m_design.document();
    const QByteArray bytes = document.saveBytes();
    const QString path = m_db.m_vdz_path;
    Status saved = Status::success();
    // A sync can wait long for a busy disk: the window keeps painting meanwhile. A design
    // the file already holds (the open counts the project as changed) is not written.
    RunOffGuiThread([&] {
        QFile file(path);
        const bool held = file.open(QIODevice::ReadOnly) && file.size() == bytes.size() && file.readAll() == bytes;
        file.close();
        if (!held)
            saved = CDDoc::writeSaveBytes(path, bytes);
    });
    if (!saved) {
        // The document's own report, with the reason (a full disk, a file that cannot be
        // replaced), is the box's text.
        Utils::ErrorBox(saved.message());
        return false;
    }
    document.setPathName(path);
    m_design.SetModifiedFlag(false);
    return true;
}

bool ProjectOperations::cardDatabaseClosed() const
{
    return g_docDevManager.m_open_state == CDocDevManager::Open
           && g_docDevManager.ProjectKind != CDocDevManager::DesignOnly && !m_db.cardDatabase().isOpen();
}

QString ProjectOperations::closedDatabaseFault() const
{
    const QString path = m_db.m_databasePath;
    QString fault;
    RunOffGuiThread([&] {
        fault = CVantaDB::unusableDatabaseReason(path);
        if (!fault.isEmpty() || !QFileInfo::exists(path))
            return;
        // The open's own check: SQLite's quick check on a connection that only reads.
        const SQLiteWrapper::FileCheck check = SQLiteWrapper::QuickCheck(path);
        if (!check.sound)
            fault = Utils::DatabaseReason(SQLITE_CORRUPT, check.answer.left(500));
    });
    return fault;
}

bool ProjectOperations::saveProjectFiles()
{
    // After Close Database the project is saved with the binding as it was then: its
    // card table is not read, and nothing opens it again.
    const bool databaseClosed = cardDatabaseClosed();
    if (!saveDesign())
        return false;
    Utils::WriteLog(u"CMainFrame::SaveVDQ", u"SAVE VDQ");
    {
        // The design goes into the printer libraries twice and the record is shown again:
        // the card's pages are rendered once, after.
        const HeldPreviewPages held(m_parts.previews);
        if (!databaseClosed && !m_parts.fields->RefreshFieldInfo())
            return false;
        if (!SaveTempVDQ())
            return false;
    }
    if (databaseClosed)
        return backUpBesideClosedDatabase();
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

bool ProjectOperations::backUpBesideClosedDatabase()
{
    // Marks still to be set wait in their file for the database's next open.
    if (m_parts.printing)
        m_parts.printing->recordQueuedResults();
    const quint64 printedBefore = m_db.printedSinceBackup().position();
    const QString fault = closedDatabaseFault();
    if (const Status backedUp = m_db.BackupProjectFiles([&] { return fault.isEmpty(); }); !backedUp)
        return backupFailed(backedUp);
    if (fault.isEmpty()) {
        m_db.backupCopyMade(printedBefore);
        return true;
    }
    // The design and the project file are saved and backed up; the database's copy is
    // the last good one.
    Utils::WriteLogForced(u"CMainFrame::SaveProject", u"CARD DATABASE NOT BACKED UP: %s: %s", m_db.m_databasePath, fault);
    BusyState::instance().end();
    Prompts::show(PromptKind::Error, QStringLiteral("DATABASE_BACKUP_KEPT"),
                  {QDir::toNativeSeparators(m_db.m_databasePath), fault, QDir::toNativeSeparators(m_db.m_backupDatabasePath)});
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
    // A text that names the reason ends its sentence after it.
    Prompts::showFailure(PromptKind::Error, QString::fromLatin1(key), Status::failure(Utils::ReasonClause(reason.message())));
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
    // The marks written in the session are gone with it: the restored file's count.
    m_db.cardStates()->databaseReplaced();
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
    // Asked before anything is saved or let go: a window kept open keeps everything as it
    // is. Left open, one would hold the program running with no frame to close it.
    if (m_frame && !m_frame->closeOwnWindows())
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
