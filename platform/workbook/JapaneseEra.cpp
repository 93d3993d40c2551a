#include "platform/workbook/JapaneseEra.h"

#include <iterator>

namespace {

// Meiji is counted from the start of 1868, the year it names, as computer calendars
// count it; the later eras from the day they began.
constexpr JapaneseEra eras[] = {
    {1868, 1, 1, u"\u660E\u6CBB", u'M'},
    {1912, 7, 30, u"\u5927\u6B63", u'T'},
    {1926, 12, 25, u"\u662D\u548C", u'S'},
    {1989, 1, 8, u"\u5E73\u6210", u'H'},
    {2019, 5, 1, u"\u4EE4\u548C", u'R'},
};

} // namespace

const JapaneseEra *JapaneseEra::of(int year, int month, int day)
{
    const auto key = [](int y, int m, int d) { return (y * 13 + m) * 32 + d; };
    const int date = key(year, month, day);
    for (auto era = std::rbegin(eras); era != std::rend(eras); ++era)
        if (date >= key(era->firstYear, era->firstMonth, era->firstDay))
            return &*era;
    return nullptr;
}
