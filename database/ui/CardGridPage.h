#pragma once

// What the card dialogs need of the record grid page: its rows, reloading the record
// window around a row, selecting a row and showing a record on the preview pane. The
// page itself belongs to the database workspace; VantaDBCardGridPage reaches it
// through the database manager.

class CVantaDB;

class CardGridPage
{
public:
    virtual ~CardGridPage() = default;
    // Rows of the record grid: the two header rows and one per record of the query.
    virtual int rowCount() = 0;
    virtual int currentRow() = 0;
    // Makes the row current and reloads the record window around it; false when the
    // records could not be read.
    virtual bool reloadAround(int row) = 0;
    virtual void selectRow(int row) = 0;
    virtual void showRecord(int row, bool select) = 0;
};

class VantaDBCardGridPage : public CardGridPage
{
public:
    explicit VantaDBCardGridPage(CVantaDB &database) : m_database(database) {}
    int rowCount() override;
    int currentRow() override;
    bool reloadAround(int row) override;
    void selectRow(int row) override;
    void showRecord(int row, bool select) override;

private:
    CVantaDB &m_database;
};
