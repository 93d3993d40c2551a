#pragma once

// The main frame's commands on the open project's card database: disconnecting it,
// the record filter (all, printed, not printed), the printed marks, deleting records and
// the month's print history. The frame supplies what they reach of its windows through
// a port; the card database manager does the work on the records.

#include "database/DatabaseConstants.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <functional>

class CVantaDB;
class QDate;

// What the commands reach of the frame and its windows.
class DatabaseWorkspacePort
{
public:
    virtual ~DatabaseWorkspacePort() = default;
    // The record grid's current row.
    virtual int currentGridRow() const = 0;
    virtual void setRibbonState(int state) = 0;
    // The filter commands' check marks follow the print filter.
    virtual void updateRecordFilterChecks() = 0;
    // A page 1-4 of the card previews; a negative page clears it.
    virtual void loadPreviewPage(int page) = 0;
    virtual void loadAllPreview() = 0;
    // Posts the record display message for a grid row.
    virtual void showRecord(int row) = 0;
    // Hands a file to the desktop's opener; false when none took it.
    virtual bool openWithShell(const QString &path) = 0;
    // Closes the card database the one way every close takes, the print results already
    // in written to it first; without a program around it, the database alone closes.
    virtual void closeCardDatabase(CVantaDB &database);
};

class DatabaseWorkspaceCommands
{
public:
    static constexpr int ID_CLOSE_DATABASE = 1072;
    static constexpr int ID_UNAVAILABLE = 1414;
    static constexpr int ID_SET_PRINTED_MARK = 1173;
    static constexpr int ID_CLEAR_PRINTED_MARK = 1174;
    static constexpr int ID_SHOW_ALL = 1170;
    static constexpr int ID_SHOW_PRINTED = 1171;
    static constexpr int ID_SHOW_UNPRINTED = 1172;
    static constexpr int ID_DELETE_CARD = 1167;
    static constexpr int ID_PRINT_HISTORY = 1052;
    static constexpr int FirstRecordRow = DatabaseConstants::kFirstRecordRow;

    DatabaseWorkspaceCommands(CVantaDB &database, DatabaseWorkspacePort &port) : m_db(database), m_port(port) {}

    // 1072: after "M0054", the card database is closed, every bound design field of the
    // printer library's document is emptied and the previews are cleared. The library's
    // result for each binding (-1 without a device); empty when the operator declined.
    QList<int> OnCloseDatabase();
    // 1414.
    static void OnUnavailable();
    // 1173 (mark 1) and 1174 (mark 0), each after its question.
    void OnPrintedMark(int mark);
    // 1170-1172: filter 0 all, 1 printed, 2 not printed.
    void OnRecordFilter(int filter);
    // The filter command checked for a print filter; 0 for a filter value outside 0-2.
    static int filterCommandOf(int filter);
    // 1167 and the record grid's popup delete.
    void OnDeleteCard();
    // The current row after a delete that left count records.
    static int rowAfterDelete(int oldRow, int count);
    // 1052: the month's log "PrintLog/Print-YYYYMM.log" of the project, made empty when
    // missing, handed to the desktop's opener.
    void OnPrintHistory(const QDate &month);
    static QString printLogPath(const QString &projectFolder, const QDate &month);

private:
    // The records the print filter shows; 0 when they cannot be counted.
    int countRecords() const;

    CVantaDB &m_db;
    DatabaseWorkspacePort &m_port;
};
