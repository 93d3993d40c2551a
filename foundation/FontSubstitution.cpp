/*
 * Looks a stored face name up in a fixed table and gives the family to draw with, or the name
 * itself when no row matches.
 */
#include "FontSubstitution.h"

namespace FontSubstitution {

namespace {
// The row count is also in the header's declaration of table(), so both change together with a new
// row.
constexpr std::array<Row, 15> Table{{
    {u"Arial", u"Liberation Sans"},
    {u"Times New Roman", u"Liberation Serif"},
    {u"Courier New", u"Liberation Mono"},
    {u"Tahoma", u"DejaVu Sans"},
    {u"MS Shell Dlg", u"DejaVu Sans"},
    {u"MS PGothic", u"Noto Sans CJK JP"},
    {u"MS Gothic", u"Noto Sans CJK JP"},
    {u"Meiryo", u"Noto Sans CJK JP"},
    {u"NSimSun", u"Noto Sans CJK SC"},
    {u"SimSun", u"Noto Sans CJK SC"},
    {u"PMingLiU", u"Noto Sans CJK TC"},
    {u"MingLiU", u"Noto Sans CJK TC"},
    {u"Gulim", u"Noto Sans CJK KR"},
    {u"Dotum", u"Noto Sans CJK KR"},
    {u"Malgun Gothic", u"Noto Sans CJK KR"},
}};
} // namespace

const std::array<Row, 15> &table()
{
    return Table;
}

QString familyFor(const QString &windowsFace)
{
    // Whole names are compared: "arial" gives Liberation Sans, while "Arial Black" comes back
    // unchanged.
    for (const Row &row : Table) {
        if (windowsFace.compare(QStringView(row.windowsFace), Qt::CaseInsensitive) == 0)
            return QString::fromUtf16(row.family);
    }
    return windowsFace;
}

} // namespace FontSubstitution
