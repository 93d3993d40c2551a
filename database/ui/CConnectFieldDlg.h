#pragma once

// The field matching dialog ("Manage field list"): one row per design field with the
// table column it shows, chosen from the table's field columns; beside it the table's
// columns with their types. A choice of the wrong kind is refused at once; "Match
// Fields" stores the choices as the binding and reloads the records.

#include "foundation/controls/ui/CBaseDialog.h"

#include "platform/win/WinTypes.h"

class CVantaDB;
class SpreadList;

class CConnectFieldDlg : public CBaseDialog
{
    Q_OBJECT

public:
    static constexpr int kDialogId = 2128;
    enum ControlId {
        MatchGridId = 1953,
        ColumnListId = 1941,
        MatchId = 1566,
        CloseId = 1565,
    };
    static constexpr COLORREF kColumnNameColour = 0xFFECDE;

    explicit CConnectFieldDlg(CVantaDB &database, QWidget *parent = nullptr);

    SpreadList *matchGrid() const { return m_match; }
    SpreadList *columnList() const { return m_columns; }
    // The names the column choice offers: every table column but the key, the print
    // columns and the picture settings columns.
    static QStringList choosableColumns(const CVantaDB &database);
    // A design field of that binding kind (11 image, 10 text) may show a column of that
    // kind: images only image columns, texts text and long text columns.
    static bool kindsMatch(int bindingKind, int columnKind);
    // Puts a choice into a row as the operator's edit would, with the check.
    bool choose(int row, const QString &column);
    // Stores the choices as the binding, saves it and reloads the records; closes.
    void matchFields();

protected:
    void showEvent(QShowEvent *event) override;

private:
    // Refuses a choice of the wrong kind with a message and puts the previous one back.
    bool verifyRow(int row);
    void fillMatchGrid();
    void fillColumnList();
    void sizeMatchColumns();

    CVantaDB &m_database;
    SpreadList *m_match = nullptr;
    SpreadList *m_columns = nullptr;
    QString m_previousChoice;
};
