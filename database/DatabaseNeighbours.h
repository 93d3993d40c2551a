#pragma once

// What the database manager asks of subsystems built after it: the plug-in manager's
// capture plug-in name and project profile, the print windows, the record grid and the
// database pane. The program installs the real ones as they come; with none installed
// there is no plug-in manager, print window or grid to talk to.

#include <QString>

class IniFile;

class DatabaseNeighbours
{
public:
    virtual ~DatabaseNeighbours() = default;

    // The capture plug-in name of the plug-in manager ([camsnap] Name).
    virtual QString capturePluginName() const = 0;
    virtual void setCapturePluginName(const QString &name) = 0;
    // Reads the encoding profile of a kind (1 contact, 2 contactless) from the project
    // file, moving older keys into the kind's sections; clears an empty profile's
    // plug-in name when asked.
    virtual void readPluginProfile(int kind, bool clearWhenEmpty) = 0;
    // Writes [ICEncoding] and [RFEncoding] Setup, IsUser and Type into the project file
    // being saved (held in memory until the save commits it).
    virtual void writeDefaultProfile(IniFile &projectFile) = 0;

    // Closes every print window and stops its engine.
    virtual void removeAllPrintDlg() = 0;

    // Empties the record grid.
    virtual void clearRecordGrid() = 0;
    // Shows the record of a grid row in the database pane and on the previews,
    // selecting the row when asked.
    virtual void showRecordInPane(int row, bool select) = 0;
    // The status of the newest print job of a record (its INDEX_); -1 when none.
    virtual int jobStatusOfRecord(qint64 recordIndex) = 0;
    // Refreshes the database pane's field grid; its result is ClearProject's.
    virtual bool refreshFieldPane() = 0;
    // The ribbon's state for the card database (3 open).
    virtual void setRibbonState(int state) = 0;
};
