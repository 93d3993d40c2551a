#pragma once

// The program's side of the backstage database page: the open project's card table
// and the import and export dialogs.

#include "shell/backstage/ui/DatabasePageActions.h"

class CVantaDB;
class ProjectOperations;
class QWidget;

class ProgramDatabasePage : public DatabasePageActions
{
public:
    // projects: nullptr when the frame has no project operations.
    ProgramDatabasePage(CVantaDB &database, ProjectOperations *projects, QWidget *window)
        : m_database(database), m_projects(projects), m_window(window)
    {
    }

    bool preparePage() override;
    bool cardTableLoaded() const override;
    bool hasRecords() const override;
    bool isOwnCardDatabase(const QString &path) const override;
    void importDatabase(const QString &path) override;
    void importText(const QString &path) override;
    bool canImportWorkbook() const override { return true; }
    void importWorkbook(const QString &path) override;
    void exportRecords(int kind) override;

private:
    CVantaDB &m_database;
    ProjectOperations *m_projects;
    QWidget *m_window;
};
