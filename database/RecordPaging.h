#pragma once

// When the record grid's scrolling needs another record window, and which: a scroll
// down that brings the top row within 15 rows of the window's end loads the window
// starting at the top row's record; a scroll up (or none) within 15 rows of its
// beginning loads the window that ends 13 records below the top row. The top row is a
// grid row (records start at row 2); windows hold record positions, end exclusive.

#include "foundation/sqlite/DatabaseManagerHooks.h"

#include <optional>

namespace RecordPaging {

constexpr int kEdgeRows = 15;
constexpr int kPauseMs = 200;

// The window to load for the top row read after a scroll from oldTop to newTop; none
// while the top row stays clear of the current window's edges.
std::optional<RecordWindow> nextWindow(int oldTop, int newTop, int top, const RecordWindow &current);

// A wanted window held to the records there are: 50 records, or all of them when there
// are fewer.
RecordWindow clampWindow(const RecordWindow &wanted, int count);

} // namespace RecordPaging
