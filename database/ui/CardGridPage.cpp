/*
 * Answers the card dialogs' row, reload and selection requests from the database manager's own
 * state, without going through a grid widget.
 */
#include "CardGridPage.h"

#include "database/CVantaDB.h"
#include "database/DatabaseNeighbours.h"

int VantaDBCardGridPage::rowCount()
{
    m_database.refreshIndexSnapshot();
    const IndexSnapshot snapshot = m_database.indexSnapshot();
    // The two header rows count too: no snapshot gives 2, five records give 7.
    return (snapshot ? int(snapshot->size()) : 0) + 2;
}

int VantaDBCardGridPage::currentRow()
{
    return m_database.m_currentRow;
}

bool VantaDBCardGridPage::reloadAround(int row)
{
    m_database.m_currentRow = row;
    return m_database.LoadDBData();
}

void VantaDBCardGridPage::selectRow(int row)
{
    m_database.m_currentRow = row;
    m_database.m_selectedRows = {row};
}

void VantaDBCardGridPage::showRecord(int row, bool select)
{
    if (DatabaseNeighbours *neighbours = m_database.neighbours())
        neighbours->showRecordInPane(row, select);
}
