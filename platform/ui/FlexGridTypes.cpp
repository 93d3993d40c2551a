/*
 * Converts the grid's alignment codes to Qt flags, and its lengths between twips and pixels.
 */
#include "FlexGridTypes.h"

#include <array>

namespace FlexGrid {

Qt::Alignment qtAlignment(int alignment)
{
    static constexpr std::array<Qt::Alignment::Int, 9> Table{
        Qt::AlignLeft | Qt::AlignTop,    Qt::AlignLeft | Qt::AlignVCenter,    Qt::AlignLeft | Qt::AlignBottom,
        Qt::AlignHCenter | Qt::AlignTop, Qt::AlignHCenter | Qt::AlignVCenter, Qt::AlignHCenter | Qt::AlignBottom,
        Qt::AlignRight | Qt::AlignTop,   Qt::AlignRight | Qt::AlignVCenter,   Qt::AlignRight | Qt::AlignBottom,
    };
    // Code 9 and unknown codes fall back to left, centred vertically.
    if (alignment < 0 || alignment >= int(Table.size()))
        return Qt::AlignLeft | Qt::AlignVCenter;
    return Qt::Alignment(Table[size_t(alignment)]);
}

int twipsToPixels(int twips, int dpi)
{
    // MulDiv rounds to nearest: 100 twips at 96 dpi are 6.67, so 7 pixels.
    return MulDiv(twips, dpi, kTwipsPerInch);
}

int pixelsToTwips(int pixels, int dpi)
{
    return dpi > 0 ? MulDiv(pixels, kTwipsPerInch, dpi) : 0;
}

} // namespace FlexGrid
