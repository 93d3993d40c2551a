#pragma once

// What the program gives the project and card-database manager of its neighbours: the
// plug-in manager's capture name and encoding profiles, and the record grid of the
// frame's database view and pane. The print windows are not part of the program yet;
// until they are, those requests do what they do with no neighbour at all.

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

    // The frame's record pane (not owned); nullptr: no grid to empty.
    void setRecords(RecordPane *records) { m_records = records; }

    void removeAllPrintDlg() override {}
    void clearRecordGrid() override
    {
        if (m_records)
            m_records->clearGrid();
    }
    // The record on the card previews.
    void showRecordInPane(int row, bool select) override { theVantaDB.ShowRecordInPane(row, select); }
    int jobStatusOfRow(int row) override;
    // The pane's field grid emptied.
    bool refreshFieldPane() override { return theVantaDB.ClearFieldGrid() == 1; }

private:
    RecordPane *m_records = nullptr;
};
