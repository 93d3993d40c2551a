#pragma once

// What the program gives the project and card-database manager of its neighbours: the
// plug-in manager's capture name and encoding profiles. The print windows, the record
// grid and the database pane are not part of the program yet; until they are, those
// requests do what they do with no neighbour at all.

#include "FrameParts.h"

#include "database/CVantaDB.h"
#include "database/DatabaseNeighbours.h"

class ProgramDatabaseNeighbours : public DatabaseNeighbours
{
public:
    QString capturePluginName() const override;
    void setCapturePluginName(const QString &name) override;
    void readPluginProfile(int kind, bool clearWhenEmpty) override;
    void writeDefaultProfile() override;

    void removeAllPrintDlg() override {}
    void clearRecordGrid() override {}
    // The record on the card previews.
    void showRecordInPane(int row, bool select) override { theVantaDB.ShowRecordInPane(row, select); }
    int jobStatusOfRow(int row) override;
    bool refreshFieldPane() override { return true; }
};

// The frame's record pane: the record of a grid row on the card previews. The database
// view is not part of the program yet.
class ProgramRecordPane : public RecordPane
{
public:
    void showRecordInPane(int row, int select) override { theVantaDB.ShowRecordInPane(row, select != 0); }
    QWidget *databaseView() override { return nullptr; }
};
