#pragma once

// A field added to the design by hand: the field itself, and what the view does with
// it (binds the selected elements, saves and redraws the design).

#include <QString>

class CGFld;
class DesignState;

class NewFieldView
{
public:
    virtual ~NewFieldView() = default;
    // Binds the selected elements to the field; the field's kind that results (16 image,
    // 32 text, 64 barcode, 0 none).
    virtual int connectFieldToSelection(int fieldId) = 0;
    // Saves the design to its file and redraws it; false when the save failed.
    virtual bool saveAndRedraw() = 0;
};

namespace NewDesignField {

// The name as the design stores it (cut to what a field name holds).
QString storedName(const QString &name);
// True when a design field has the name, compared without regard to case.
bool exists(const DesignState &design, const QString &name);
// Appends an empty field with the next id; every element takes its bound field's value
// again and every track group bound to the new field gets its lead character.
CGFld &add(DesignState &design, const QString &name);

} // namespace NewDesignField
