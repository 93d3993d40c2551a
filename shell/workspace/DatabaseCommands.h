#pragma once

// The record commands of the database workspace's ribbon: the record filter (all,
// printed, not printed), setting and clearing the printed mark of the selected records,
// deleting them, and the command that is not offered. They act on the open project's
// card database through the database manager; the frame shows the results.

#include <QString>

#include <cstdint>

class CVantaDB;
class CommandMap;

// What the commands ask of the frame.
class DatabaseCommandHost
{
public:
    virtual ~DatabaseCommandHost() = default;
    // Posts the record display message for a grid row.
    virtual void showRecord(int row, int select) = 0;
    // Exactly the filter's command is checked among the three filter buttons.
    virtual void setFilterChecks(int printFilter) = 0;
    // Fetches and draws the four preview pages again.
    virtual void loadAllPreview() = 0;
};

class DatabaseCommands
{
public:
    enum Command {
        ShowAll = 1170,
        ShowPrinted = 1171,
        ShowUnprinted = 1172,
        SetPrintedMark = 1173,
        ClearPrintedMark = 1174,
        DeleteCard = 1167,
        NotOffered = 1414,
    };
    static constexpr std::uint32_t kPrintingColour = 0x00FF00;

    DatabaseCommands(CVantaDB &db, DatabaseCommandHost &host) : m_db(db), m_host(host) {}

    void registerCommands(CommandMap &commands);

    // 0 all, 1 printed, 2 not printed; nothing changes when the design's fields cannot
    // be read ("M0034").
    void OnShowRecords(int printFilter);
    // 1 sets, 0 clears the mark of the selected records after the question.
    void OnPrintedMark(int mark);
    // Refused ("M0046") while any selected row shows its card printing.
    void OnDeleteCard();
    // The current row after a delete: 2 without records, else one up, held to them.
    static int rowAfterDelete(int currentRow, int records);

private:
    int recordCount();

    CVantaDB &m_db;
    DatabaseCommandHost &m_host;
};
