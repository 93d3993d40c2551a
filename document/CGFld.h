#pragma once

// A named field of the design: an id, a name and a current value. Image, text and
// barcode elements (and magnetic cell groups) are bound to a field by its id; the
// card database decides the field's data type.

#include "platform/archive/ArchiveClass.h"

#include <QString>

#include <cstdint>

class Archive;

struct _tagFieldProp {
    static constexpr int NameUnits = 32;    // with the terminator
    static constexpr int ValueUnits = 1024; // with the terminator

    std::int32_t id = -1;
    QString name;  // at most 31 units
    QString value; // at most 1,023 units; its length is the stored value length
};

class CGFld : public _tagFieldProp
{
public:
    // Stored size after the object's class tag.
    static constexpr int StoredSize = 4 + 2 * NameUnits + 4 + 2 * ValueUnits;

    static const ArchiveClass &archiveClass();

    CGFld() = default;
    CGFld(std::int32_t id, const QString &name, const QString &value = {});

    // Names and values are cut to what their stored fields hold.
    void setName(const QString &text);
    void setValue(const QString &text);
    std::int32_t valueLength() const { return std::int32_t(value.size()); }

    // The id, the name and the value in their fixed stored fields, zero-filled behind
    // the text; a value length outside 0..1,023 is a format error.
    void Serialize(Archive &ar);
};
