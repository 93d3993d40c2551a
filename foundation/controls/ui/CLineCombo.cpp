/*
 * Takes ownership before emptying the list, so that refilling it frees the records of the earlier
 * items.
 */
#include "CLineCombo.h"

CLineCombo::CLineCombo(QWidget *parent) : CCustomCombo(parent)
{
    fillLineStyles();
}

void CLineCombo::fillLineStyles()
{
    setOwnsItems(true);
    clear();
    for (int style = ComboItem::Solid; style <= ComboItem::DashDotDot; ++style) {
        auto *record = new ComboItem;
        record->penStyle = style;
        addRecord(record);
    }
}
