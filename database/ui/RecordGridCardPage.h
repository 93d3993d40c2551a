#pragma once

// The database workspace's record grid as the card dialogs use it: its rows, current row
// and selection are the grid's own; a reload places the manager's record window around
// a row and fills the grid; a record is shown through the view's host, as a click on the
// row would show it.

#include "CardGridPage.h"

class CVantaDB;
class DatabaseViewHost;
class RecordGridView;

class RecordGridCardPage : public CardGridPage
{
public:
    // host: nullptr shows records straight in the manager's pane.
    RecordGridCardPage(CVantaDB &db, RecordGridView &view, DatabaseViewHost *host);

    int rowCount() override;
    int currentRow() override;
    QList<int> selectedRows() override;
    bool reloadAround(int row) override;
    void selectRow(int row) override;
    void showRecord(int row, bool select) override;

private:
    CVantaDB &m_db;
    RecordGridView &m_view;
    DatabaseViewHost *m_host;
};
