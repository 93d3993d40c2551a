#pragma once

// The database management dialog ("DB Management"): the card table's columns with their
// types, where the operator adds and removes columns, and the design fields with the
// column each shows, which Connect stores as the binding (making or replacing columns
// of the field's kind where needed).

#include "foundation/controls/ui/CBaseDialog.h"

class CVantaDB;
class QComboBox;
class QLineEdit;
class SpreadList;

class CManageDBDlg : public CBaseDialog
{
    Q_OBJECT

public:
    static constexpr int kDialogId = 2148;
    enum ControlId {
        TableNameId = 1849,
        ColumnGridId = 1957,
        FieldNameId = 1750,
        FieldTypeId = 1629,
        BindingGridId = 1954,
        AddFieldId = 1501,
        RemoveFieldId = 1586,
        ConnectId = 1567,
        CloseId = 1561,
    };

    explicit CManageDBDlg(CVantaDB &database, QWidget *parent = nullptr);

    SpreadList *columnGrid() const { return m_columns; }
    SpreadList *bindingGrid() const { return m_bindings; }
    QLineEdit *fieldName() const { return m_name; }
    QComboBox *fieldType() const { return m_type; }

    // The buttons' work.
    void addField();
    void removeFields();
    void connectFields();
    // Puts a column into a binding row as the operator's edit would, with the check.
    bool choose(int row, const QString &column);

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool readColumns();
    void fillColumnGrid();
    void fillBindingGrid();
    void sizeColumns(SpreadList *grid);
    // The kind of the table column of exactly that name; -1 when there is none.
    int columnKind(const QString &name) const;
    // The table column of that name in any case; empty when there is none.
    QString existingColumn(const QString &name) const;
    // Adds the column(s) of a field kind: 10 text, 11 image and its settings column.
    bool addColumnsOfKind(const QString &name, int kind);
    bool verifyRow(int row);

    CVantaDB &m_database;
    QLineEdit *m_tableName = nullptr;
    SpreadList *m_columns = nullptr;
    QLineEdit *m_name = nullptr;
    QComboBox *m_type = nullptr;
    SpreadList *m_bindings = nullptr;
    QString m_choices;
    QHash<QString, int> m_bindingOfField;
    QString m_previousChoice;
};
