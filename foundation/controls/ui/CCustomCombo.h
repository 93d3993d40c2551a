#pragma once

// A combo box whose items draw themselves from a ComboItem record held as item data.
// When it owns its items it frees a record as soon as the item goes (removed, cleared
// or the combo destroyed); otherwise the records stay the caller's.

#include "foundation/controls/ComboItem.h"

#include <QComboBox>

class CCustomCombo : public QComboBox
{
    Q_OBJECT

public:
    explicit CCustomCombo(QWidget *parent = nullptr);
    ~CCustomCombo() override;

    bool ownsItems() const { return m_ownsItems; }
    void setOwnsItems(bool owns) { m_ownsItems = owns; }

    // Appends an item drawn from the record; returns its index.
    int addRecord(ComboItem *record);
    ComboItem *record(int index) const;

    // Draws a record into `rect` (an item's rectangle, shrunk here by 2 on each side).
    static void drawRecord(class QPainter &painter, const QRect &rect, const ComboItem &record,
                           bool selected, bool enabled, const QPalette &palette);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void freeRows(int first, int last);

    bool m_ownsItems = false;
};
