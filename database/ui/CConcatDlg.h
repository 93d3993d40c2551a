#pragma once

// The concatenation dialog of the imports: the operator picks source columns one after
// the other; OK leaves "=CON(a,b,...)" in the database manager's concatenation text
// (the empty text for no column). Picture columns and columns already listed are not
// taken. Return and Escape do not close it; the close box cancels.

#include "foundation/controls/ui/CBaseDialog.h"

class CVantaDB;
class QComboBox;
class QListWidget;

class CConcatDlg : public CBaseDialog
{
    Q_OBJECT

public:
    static constexpr int kDialogId = 2127;
    enum ControlId {
        SourceListId = 1627,
        ChosenListId = 1866,
        AddId = 1599,
        OkId = 1608,
    };

    // Source columns as "Name:String#Photo:Image": name and type of each item.
    CConcatDlg(CVantaDB &database, const QString &sourceColumns, QWidget *parent = nullptr);

    // The concatenation text of the listed columns.
    static QString concatenation(const QStringList &columns);

    QComboBox *sourceList() const { return m_source; }
    QListWidget *chosenList() const { return m_chosen; }
    // Appends the column chosen in the drop-down list, unless it is a picture column or
    // already listed; true when appended.
    bool addChosen();

private:
    struct Item
    {
        QString name;
        QString type;
    };
    void finish();

    CVantaDB &m_database;
    QList<Item> m_items;
    QComboBox *m_source = nullptr;
    QListWidget *m_chosen = nullptr;
};
