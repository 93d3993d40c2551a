#pragma once

// The new field dialog ("Add New Field"): a field added to the design and its column(s)
// to the card table in one step. The view binds the selected elements to it and saves
// the design.

#include "foundation/controls/ui/CBaseDialog.h"

class CVantaDB;
class DesignState;
class NewFieldView;
class QLineEdit;

class CAddNewFieldDlg : public CBaseDialog
{
    Q_OBJECT

public:
    static constexpr int kDialogId = 2123;
    enum ControlId { NameId = 1781 };

    CAddNewFieldDlg(CVantaDB &database, DesignState &design, NewFieldView &view, QWidget *parent = nullptr);

    QLineEdit *nameEdit() const { return m_name; }
    // OK: checks the name, adds the field and its columns; closes when they are added.
    void addNewField();

private:
    CVantaDB &m_database;
    DesignState &m_design;
    NewFieldView &m_view;
    QLineEdit *m_name = nullptr;
};
