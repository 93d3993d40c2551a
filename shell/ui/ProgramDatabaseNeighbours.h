#pragma once

// What the program gives the project and card-database manager of its neighbours: the
// plug-in manager's capture name and encoding profiles, and the record grid of the
// frame's database view and pane, and the frame's print manager's windows and jobs.

#include "FrameParts.h"

#include "database/CVantaDB.h"
#include "database/DatabaseNeighbours.h"

#include <functional>

class ProgramDatabaseNeighbours : public DatabaseNeighbours
{
public:
    QString capturePluginName() const override;
    void setCapturePluginName(const QString &name) override;
    void readPluginProfile(int kind, bool clearWhenEmpty) override;
    void writeDefaultProfile(IniFile &projectFile) override;

    // The frame's record pane (not owned); nullptr: no grid to empty.
    void setRecords(RecordPane *records) { m_records = records; }

    // The frame's print manager (not owned); nullptr: no print windows, no jobs.
    void setPrintManager(PrintManagerHost *printing) { m_printing = printing; }

    void removeAllPrintDlg() override
    {
        if (m_printing)
            m_printing->removeAllPrintWindows();
    }
    void clearRecordGrid() override
    {
        if (m_records)
            m_records->clearGrid();
    }
    // The record on the card previews.
    void showRecordInPane(int row, bool select) override { theVantaDB.ShowRecordInPane(row, select); }
    int jobStatusOfRecord(qint64 recordIndex) override;
    // The pane's field grid emptied.
    bool refreshFieldPane() override { return theVantaDB.ClearFieldGrid() == 1; }
    // The frame's ribbon; nothing without one.
    void setRibbon(std::function<void(int)> setState) { m_setRibbonState = std::move(setState); }
    void setRibbonState(int state) override
    {
        if (m_setRibbonState)
            m_setRibbonState(state);
    }

private:
    RecordPane *m_records = nullptr;
    PrintManagerHost *m_printing = nullptr;
    std::function<void(int)> m_setRibbonState;
};
