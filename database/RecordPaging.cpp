/*
 * Chooses the record window to load as the grid scrolls and fits a window to the record count.
 */
#include "RecordPaging.h"

#include "DatabaseConstants.h"

#include <algorithm>

namespace RecordPaging {

std::optional<RecordWindow> nextWindow(int oldTop, int newTop, int top, const RecordWindow &current)
{
    RecordWindow window;
    if (oldTop < newTop) {
        if (top < current.end - kEdgeRows)
            return std::nullopt;
        // Grid row 40 shows record 38; with window 0 to 50 loaded, 40 has reached 35, so 38 to 88
        // is loaded.
        window = {top - 2, top + 48};
    } else {
        if (top > current.begin + kEdgeRows)
            return std::nullopt;
        window = {top - 35, top + 15};
    }
    if (window.begin < 2)
        window = {0, DatabaseConstants::kWindowSize};
    return window;
}

RecordWindow clampWindow(const RecordWindow &wanted, int count)
{
    using DatabaseConstants::kWindowSize;
    if (count <= kWindowSize)
        return {0, std::max(count, 0)};
    // Near the end the window moves back to stay full: 38 to 88 of 60 records becomes 10 to 60.
    const int begin = std::clamp(wanted.begin, 0, count - kWindowSize);
    return {begin, begin + kWindowSize};
}

} // namespace RecordPaging
