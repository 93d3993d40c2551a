#pragma once

// The one table that maps the Windows face names stored in designs to the font
// families installed here (metric twins where there are any). A face the table does
// not know is handed on unchanged, and fontconfig picks its fallback.

#include <QString>

#include <array>

namespace FontSubstitution {

struct Row {
    const char16_t *windowsFace;
    const char16_t *family;
};

const std::array<Row, 15> &table();
// The family to draw a stored face name with; names compare without case.
QString familyFor(const QString &windowsFace);

} // namespace FontSubstitution
