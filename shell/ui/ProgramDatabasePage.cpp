/*
 * Answers the backstage page from the open card database and passes imports and exports on to
 * their launchers, together with the window it was given. Nothing is cached, so an answer holds
 * only until the project or its table changes.
 */
#include "ProgramDatabasePage.h"

#include "shell/project/ProjectOperations.h"

#include "import/ui/CImportExcelDlg.h"
#include "import/ui/ImportLaunch.h"

#include "database/CVantaDB.h"

namespace {

// INDEX_, PRTMARK and PRTINFO: a card table that holds fewer is not loaded.
constexpr int kFixedColumns = 3;

} // namespace

bool ProgramDatabasePage::preparePage()
{
    // With no project operations there is nothing to prepare, and the page counts as ready.
    return !m_projects || m_projects->PrepareDatabasePage();
}

bool ProgramDatabasePage::cardTableLoaded() const
{
    return !m_database.m_projectName.isEmpty() && m_database.m_tableFields.size() >= kFixedColumns;
}

bool ProgramDatabasePage::hasRecords() const
{
    // The count is asked only of an open database; a closed one reports no records.
    return m_database.cardDatabase().isOpen() && m_database.cardDatabase().GetRecordCount() > 0;
}

bool ProgramDatabasePage::isOwnCardDatabase(const QString &path) const
{
    return ImportLaunch::isOwnCardDatabase(m_database, path);
}

void ProgramDatabasePage::importDatabase(const QString &path)
{
    ImportLaunch::RunDatabaseImport(m_database, m_window, path);
}

void ProgramDatabasePage::importText(const QString &path)
{
    ImportLaunch::RunTextImport(m_database, m_window, path);
}

void ProgramDatabasePage::importWorkbook(const QString &path)
{
    LaunchExcelImport(m_database, path, m_window);
}

void ProgramDatabasePage::exportRecords(int kind)
{
    ImportLaunch::RunRecordExport(m_database, m_window, kind);
}
