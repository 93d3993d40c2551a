/*
 * Answers the card dialogs from the grid view and passes their changes on to the view and the
 * database manager, whose current row is set before a reload is asked for.
 */
#include "RecordGridCardPage.h"

#include "DatabaseViewHost.h"
#include "RecordGridView.h"

#include "database/CVantaDB.h"
#include "foundation/controls/ui/SpreadList.h"

RecordGridCardPage::RecordGridCardPage(CVantaDB &db, RecordGridView &view, DatabaseViewHost *host)
    : m_db(db), m_view(view), m_host(host)
{
}

int RecordGridCardPage::rowCount()
{
    return m_view.rowCount();
}

int RecordGridCardPage::currentRow()
{
    return m_view.grid().row();
}

QList<int> RecordGridCardPage::selectedRows()
{
    return m_view.selectedRows();
}

bool RecordGridCardPage::reloadAround(int row)
{
    // The reload keeps the grid's selection: the row replaces it first.
    selectRow(row);
    return m_db.LoadDBData();
}

void RecordGridCardPage::selectRow(int row)
{
    m_db.m_currentRow = row;
    // A row outside the grid still becomes the manager's current row; the grid's selection then
    // stays as it was.
    if (row >= 0 && row < m_view.rowCount())
        m_view.SelectRow(row);
}

void RecordGridCardPage::showRecord(int row, bool select)
{
    if (m_host)
        m_host->showRecord(row, select ? 1 : 0);
    else
        m_db.ShowRecordInPane(row, select);
}
