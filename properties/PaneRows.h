#pragma once

// The object property pane's items as data: each category's rows in order (literal
// group captions between them), the kind of every item, its fixed list entries, and
// how its value is read from an object. The fill walks a selection through the rows
// of one category and tells, per item, whether all objects agree and on what.

#include "platform/win/LogFont.h"
#include "platform/win/WinTypes.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

class CWObj;

namespace PaneRows {

inline constexpr int CommonCategory = 1353;
inline constexpr int TypeCategory = 1373;

enum class Kind { Number, Enumeration, Colour, Text, Font };
enum class Group { Common, RoundRect, Image, Text, Barcode };

// The font item's record.
using Font = LogFont;

struct Value {
    int number = 0;
    QString text;
    Font font;
};

struct Entry {
    const char *caption; // English; shown translated in the pane's context
    int data;
};

// One line of a category: a literal group caption (item 0) or an item.
struct Line {
    const char *groupCaption; // nullptr for an item
    int item;
    Kind kind;
    std::vector<Entry> entries; // fixed list entries; lists built from the design are empty here
    Value (*read)(const CWObj &, int displayDpiY) = nullptr;
};

const std::vector<Line> &linesOf(Group group);

// The category a type set (1 << object type of every selected object) shows beside
// the common one; false for none.
bool typeGroupOf(int typeBits, Group &group);

// One item's outcome of a fill: same when every object agrees, and the value shown.
struct Shown {
    int item;
    Kind kind;
    bool same;
    Value value;
};

// Walks the selection in order, comparing each object with the one before it. An
// empty selection shows every item of the group empty.
std::vector<Shown> fill(Group group, const std::vector<CWObj *> &selection, int displayDpiY);

// The selected barcodes' type bits united; the barcode group of the selection (0
// one-dimensional, 1 two-dimensional, -1 none or mixed).
std::uint32_t symbologySet(const std::vector<CWObj *> &selection);
int barcodeGroup(const std::vector<CWObj *> &selection);

// Shown texts.
QString ratioText(int ratio);

// A number item's value with its unit: lengths kept in dots or in tenths of a
// millimetre show in millimetres, as the rulers and the status bar do; sizes in points,
// shares in percent and picture sizes in pixels say so.
QString numberText(int item, int value);
// The value a typed text gives a number item, in what the item stores: millimetres back
// to dots or tenths; the unit after the number may be left out. Nothing when the text
// starts with no number.
std::optional<int> numberOf(int item, const QString &text);

} // namespace PaneRows
