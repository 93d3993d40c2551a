#pragma once

// A design whose only object is an EAN-13 barcode at (40, 50) on the first side, bound
// to one card-table field: the barcode check limits that field to 12 digits.

#include "database/CVantaDB.h"

#include "document/CGBar.h"
#include "document/CWObj.h"
#include "document/CardObjectFactory.h"
#include "document/DesignState.h"

// True when the barcode was placed; the design state is the process's current one.
inline bool PlaceEan13Field(CVantaDB &db, const QString &column)
{
    DesignState::current().reset();
    OwnedPtr<CWObj> object = CreateCardObject(0, 1, 0, ObjectType::Barcode, RECT{40, 50, 300, 120}, LineSettings{},
                                              FillSettings{});
    auto *bar = object ? dynamic_cast<CGBar *>(object->element()) : nullptr;
    if (!bar || bar->x != 40)
        return false;
    bar->typeTag = BarcodeTypeTable::tagOf(BarcodeType::Ean13);
    DesignState::current().LayerObjectLists[0][0].push_back(std::move(object));
    db.m_designFields = {DesignFieldEntry{column, 64}};
    db.m_designFields[0].x = 40;
    db.m_designFields[0].y = 50;
    return true;
}
