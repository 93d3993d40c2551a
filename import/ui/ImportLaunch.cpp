/*
 * Runs each import or export dialog as a local object, so it is gone when the call returns its
 * result. The checks come before the dialog is built, and an import gets its reload step before it
 * is launched.
 */
#include "ImportLaunch.h"

#include "CExpRecordsDlg.h"
#include "CImportDBDlg.h"
#include "CImportTextDlg.h"

#include "database/CVantaDB.h"

#include "foundation/PromptService.h"

#include <QFileInfo>

namespace {

bool fieldsReadable(CVantaDB &database)
{
    if (database.CheckVDZFieldInfo())
        return true;
    // Tells the operator here, so callers just return 0.
    Prompts::show(PromptKind::Error, QStringLiteral("M0034"));
    return false;
}

} // namespace

namespace ImportLaunch {

void refreshAfterImport(CImportDialogBase &dialog, CVantaDB &database)
{
    // The callback holds the database by reference, so the database must outlive the dialog.
    dialog.setRefreshViews([&database] {
        database.recordsChanged();
        database.cardStates()->databaseReplaced();
        database.LoadDBData();
        return true;
    });
}

bool isOwnCardDatabase(const CVantaDB &database, const QString &path)
{
    const QString own = QFileInfo(database.m_databasePath).canonicalFilePath();
    // canonicalFilePath is empty for a file that does not exist; without the first test two
    // missing files would count as the same one.
    return !own.isEmpty() && QFileInfo(path).canonicalFilePath() == own;
}

int RunDatabaseImport(CVantaDB &database, QWidget *parent, const QString &sourcePath)
{
    if (isOwnCardDatabase(database, sourcePath)) {
        Prompts::show(PromptKind::Error, QStringLiteral("M0060"));
        return 0;
    }
    if (!fieldsReadable(database))
        return 0;
    CImportDBDlg dialog(database, parent);
    refreshAfterImport(dialog, database);
    return LaunchImportDialog(dialog, dialog, sourcePath);
}

int RunTextImport(CVantaDB &database, QWidget *parent, const QString &textPath)
{
    if (!fieldsReadable(database))
        return 0;
    CImportTextDlg dialog(database, parent);
    refreshAfterImport(dialog, database);
    return LaunchImportDialog(dialog, dialog, textPath);
}

int RunRecordExport(CVantaDB &database, QWidget *parent, int kind)
{
    if (!fieldsReadable(database))
        return 0;
    // Only 1 selects the workbook; any other kind is treated like 0.
    CExpRecordsDlg dialog(database, kind == 1, parent);
    return dialog.exec();
}

} // namespace ImportLaunch
