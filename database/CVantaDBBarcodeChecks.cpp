// The value checks of EAN barcode fields: a value longer than the barcodes at the field's
// place take is cut (a cell edited in the grid) or refused (the add and edit dialogs).

#include "CVantaDB.h"

#include "document/CGBar.h"
#include "document/CWObj.h"
#include "document/DesignState.h"

namespace {

// The value lengths the EAN barcodes of the design take at a field's place: 12 for an
// EAN-13, 8 for an EAN-8, in list order.
QList<int> eanLimitsAt(int x, int y)
{
    QList<int> limits;
    const DesignState &state = DesignState::current();
    for (const auto &side : state.LayerObjectLists) {
        for (const auto &layer : side) {
            for (const auto &object : layer) {
                const auto *bar = object ? dynamic_cast<const CGBar *>(object->element()) : nullptr;
                if (!bar || bar->x != x || bar->y != y)
                    continue;
                const BarcodeType type = BarcodeTypeTable::typeOfTag(bar->typeTag);
                if (type == BarcodeType::Ean13)
                    limits.append(12);
                else if (type == BarcodeType::Ean8)
                    limits.append(8);
            }
        }
    }
    return limits;
}

} // namespace

int CVantaDB::TrimBarcodeValue(int position)
{
    if (position < 0 || position >= m_tableFields.size())
        return 1;
    TableFieldEntry &entry = m_tableFields[position];
    const auto field = std::find_if(m_designFields.crbegin(), m_designFields.crend(),
                                    [&](const DesignFieldEntry &d) { return d.name == entry.name; });
    if (field == m_designFields.crend() || field->kind != 64)
        return 1;
    for (const int limit : eanLimitsAt(field->x, field->y)) {
        if (entry.value.size() > limit) {
            entry.value.truncate(limit);
            return 0;
        }
    }
    return 1;
}

int CVantaDB::CheckBarcodeValue(int position)
{
    if (position < 0 || position >= m_tableFields.size())
        return 1;
    const TableFieldEntry &entry = m_tableFields[position];
    const auto field = std::find_if(m_designFields.crbegin(), m_designFields.crend(),
                                    [&](const DesignFieldEntry &d) { return d.name == entry.name; });
    if (field == m_designFields.crend() || field->kind != 64)
        return 1;
    const QList<int> limits = eanLimitsAt(field->x, field->y);
    // Only the EAN-13 is checked before a write.
    return limits.contains(12) && entry.value.size() > 12 ? 0 : 1;
}
