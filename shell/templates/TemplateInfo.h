#pragma once

// One entry of the template catalogue: a ready-made project in the program folder's
// Templates folder, or the built-in "Empty" template (the current design).

#include <QString>

struct TemplateInfo
{
    // The texts' capacities in UTF-16 code units, terminator included.
    static constexpr int PathCapacity = 260;
    static constexpr int FieldListCapacity = 4096;
    static constexpr int NameCapacity = 100;

    int orientation = 2; // 1 portrait, 2 landscape
    QString pictureFolder; // with a trailing '/'
    QString selectedFace;
    QString normalFace;
    QString fieldList; // '|'-separated names of the design's text fields
    QString designPath;
    QString name;

    // Every text cut to what its fixed field holds.
    void cutToCapacity();
    bool isEmptyTemplate() const;
};

namespace TemplateNames {
inline constexpr char16_t Empty[] = u"Empty";
}
