#pragma once

// The entries the backstage's database page calls once the operator has chosen a
// source or an export: each checks the design's fields first ("M0034"), refuses the
// project's own card database as a source ("M0060") and runs the dialog modally.
// 0 when nothing ran or the dialog was cancelled.

#include <QString>

class CImportDialogBase;
class CVantaDB;
class QWidget;

namespace ImportLaunch {

int RunDatabaseImport(CVantaDB &database, QWidget *parent, const QString &sourcePath);
int RunTextImport(CVantaDB &database, QWidget *parent, const QString &textPath);
// kind 0 database copy, 1 workbook.
int RunRecordExport(CVantaDB &database, QWidget *parent, int kind);

// The records' views reload once an import has written rows, so the grid shows them.
void refreshAfterImport(CImportDialogBase &dialog, CVantaDB &database);

// Whether the path names the open project's card database (after resolving links).
bool isOwnCardDatabase(const CVantaDB &database, const QString &path);

} // namespace ImportLaunch
