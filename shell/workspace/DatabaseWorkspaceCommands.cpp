/*
 * Carries out the main frame's commands on the open project's card database. Questions and field
 * checks come first, then the work on the database manager, then the refresh of the windows
 * through the port. Filter and delete share the manager's print filter, row window and current
 * row, which are set before LoadDBData. The print history works on a log file in the project
 * folder instead.
 */
#include "DatabaseWorkspaceCommands.h"

#include "database/CVantaDB.h"
#include "database/DesignFieldSdk.h"

#include "foundation/ProgramLog.h"
#include "foundation/PromptService.h"
#include "foundation/texts/BusyState.h"
#include "platform/win/NoLinkFile.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

// Shows the error and gives false; the callers here ignore the result and return by themselves.
bool refuse(const QString &key)
{
    Prompts::show(PromptKind::Error, key);
    return false;
}

bool asked(const QString &key)
{
    // Any answer other than Ok counts as a refusal.
    return Prompts::show(PromptKind::Question, key) == PromptButton::Ok;
}

} // namespace

void DatabaseWorkspacePort::closeCardDatabase(CVantaDB &database)
{
    database.closeCardDatabase();
}

QList<int> DatabaseWorkspaceCommands::OnCloseDatabase()
{
    QList<int> results;
    if (!asked(u"M0054"_s))
        return results;
    // The database is closed before the field values are emptied, and nothing is touched before
    // the question is accepted.
    m_port.closeCardDatabase(m_db);
    for (TableFieldEntry &field : m_db.m_tableFields)
        field.value.clear();
    // The printer library's copy of the design shows no record any more.
    DesignFieldSdk *sdk = m_db.designFieldSdk();
    for (BindingEntry &binding : m_db.m_bindings) {
        binding.value.clear();
        // One result for each binding as the table stood before TrimBindingTable; without a
        // library object the entry is -1 and the binding's value is emptied all the same.
        results.append(sdk ? sdk->setFieldValue(DesignFieldSdk::Library::VantaComm60, binding.designField, QString()) : -1);
    }
    m_db.TrimBindingTable();
    m_port.setRibbonState(2);
    for (int page = 1; page <= 4; ++page)
        m_port.loadPreviewPage(-page);
    return results;
}

void DatabaseWorkspaceCommands::OnUnavailable()
{
    refuse(u"M0053"_s);
}

void DatabaseWorkspaceCommands::OnPrintedMark(int mark)
{
    // Any mark other than 0 asks the question for setting.
    if (asked(mark ? u"M0049"_s : u"M0048"_s))
        m_db.MarkSelectedRecords(mark);
}

int DatabaseWorkspaceCommands::filterCommandOf(int filter)
{
    switch (filter) {
    case 0:
        return ID_SHOW_ALL;
    case 1:
        return ID_SHOW_PRINTED;
    case 2:
        return ID_SHOW_UNPRINTED;
    default:
        return 0;
    }
}

void DatabaseWorkspaceCommands::OnRecordFilter(int filter)
{
    // A refusal comes before any change, so the former filter, its check marks and the loaded rows
    // stay.
    if (!m_db.CheckVDZFieldInfo()) {
        refuse(u"M0034"_s);
        return;
    }
    m_db.m_printFilter = filter;
    m_port.updateRecordFilterChecks();
    m_db.m_record_begin_index = 2;
    m_db.m_record_end_index = 52;
    m_db.LoadDBData();
}

int DatabaseWorkspaceCommands::countRecords() const
{
    return m_db.FilteredRecordCount();
}

int DatabaseWorkspaceCommands::rowAfterDelete(int oldRow, int count)
{
    // Keeps std::clamp from getting an upper bound of 1 below its lower bound of 2. Otherwise the
    // row moves up by one within the records: old row 8 with 4 records left gives 5, the last one.
    if (count <= 0)
        return FirstRecordRow;
    return std::clamp(oldRow - 1, FirstRecordRow, count + 1);
}

void DatabaseWorkspaceCommands::OnDeleteCard()
{
    // Lives until the method returns, so the early exits need no call of their own to end the busy
    // state.
    const BusyState::Scope busy;
    // Read before the delete, since the new row is derived from the old one.
    const int current = m_port.currentGridRow();
    if (!m_db.CheckVDZFieldInfo()) {
        refuse(u"M0034"_s);
        return;
    }
    // Nothing is deleted when a chosen record's card is in print, as the card states
    // know it, whatever colour its row shows.
    if (!m_db.DeleteSelectedRecords())
        return;
    // Counted after the delete, as the row limit depends on what is left.
    const int count = countRecords();
    const int row = rowAfterDelete(current, count);
    m_db.m_currentRow = row;
    if (m_db.LoadDBData())
        m_port.showRecord(row);
    if (count <= 0) {
        m_port.loadAllPreview();
        m_db.ClearFieldGrid();
    }
}

QString DatabaseWorkspaceCommands::printLogPath(const QString &projectFolder, const QDate &month)
{
    // Plain joining: the project folder must end with '/', or its name would run into "PrintLog".
    return projectFolder + u"PrintLog/"_s + Utils::PrintLogFileName(month);
}

void DatabaseWorkspaceCommands::OnPrintHistory(const QDate &month)
{
    const QString folder = m_db.projectFolder();
    if (folder.isEmpty())
        return;
    // The process's current folder stays as it is: the path is whole.
    const QString path = printLogPath(folder, month);
    const QFileInfo log(path);
    // A folder in the log's place is not taken for the log; it goes the way of a missing file.
    if (!log.exists() || log.isDir()) {
        // Created without following a link planted as PrintLog or as the file.
        QFile file;
        if (!NoLinkFile::openAppend(file, folder, path)) {
            Utils::WriteLog(u"CMainFrame::OnPrintHistory", u"cannot create %s", path);
            refuse(u"VA_F_FILEOPEN"_s);
            return;
        }
    }
    // The QFile above has gone out of scope and closed by now. When no program takes the file,
    // that is only logged, without a message to the operator.
    if (!m_port.openWithShell(path))
        Utils::WriteLog(u"CMainFrame::OnPrintHistory", u"no program opened %s", path);
}
