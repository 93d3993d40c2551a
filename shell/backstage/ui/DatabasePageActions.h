#pragma once

// What the backstage's database page asks of the program: whether a project with its
// card table is there, the checks before the page shows, and the import and export
// dialogs it opens. Tests give a fake.

#include <QString>

class DatabasePageActions
{
public:
    virtual ~DatabasePageActions() = default;
    // Before the page shows; false refuses it (the operator was told why).
    virtual bool preparePage() = 0;
    // A project is open with its card table loaded.
    virtual bool cardTableLoaded() const = 0;
    virtual bool hasRecords() const = 0;
    virtual bool isOwnCardDatabase(const QString &path) const = 0;
    virtual void importDatabase(const QString &path) = 0;
    virtual void importText(const QString &path) = 0;
    // The workbook import is offered only where the program has one.
    virtual bool canImportWorkbook() const = 0;
    virtual void importWorkbook(const QString &path) = 0;
    // kind 0 database copy, 1 workbook.
    virtual void exportRecords(int kind) = 0;
};
