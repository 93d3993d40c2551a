/*
 * Produces the rows of the object property pane from the selected objects, which it only reads.
 * Static tables pair each item number with its kind, its list entries and a small reader; fill
 * runs the readers of one table over the selection and merges the results into one value per row,
 * with a flag for whether the objects agree. typeGroupOf decides whether a selection has a type
 * table of its own, and that answer must come before fill is used with such a table. numberText
 * and numberOf translate between stored numbers and shown text through one shared unit table.
 */
#include "PaneRows.h"

#include "document/CGBar.h"
#include "document/CardUnits.h"
#include "document/CGImg.h"
#include "document/CGRRect.h"
#include "document/CGTxt.h"
#include "document/CWObj.h"
#include "document/barcode/BarcodeListing.h"

#include <algorithm>
#include <cmath>

namespace PaneRows {

namespace {

const CGBase &base(const CWObj &o) { return *o.element(); }
// This cast and the two below are unchecked. A reader of a type table may therefore run only on
// objects of that type, which holds when typeGroupOf has accepted the type bits of the whole
// selection.
const CGImg &img(const CWObj &o) { return static_cast<const CGImg &>(*o.element()); }
const CGTxt &txt(const CWObj &o) { return static_cast<const CGTxt &>(*o.element()); }
const CGBar &bar(const CWObj &o) { return static_cast<const CGBar &>(*o.element()); }

// Only the member that belongs to the line's kind is filled; sameValue looks at that member alone,
// so the empty ones do no harm.
Value num(int n) { return Value{n, {}, {}}; }
Value str(const QString &s) { return Value{0, s, {}}; }

// These two have names because fill merges them by a rule of their own.
constexpr int StartCodeItem = 1342;
constexpr int StopCodeItem = 1341;

bool isCodabar(const CWObj &o)
{
    // Reads the object as a barcode. In fill the item number is tested before this call, and both
    // items occur only in the barcode table.
    return BarcodeTypeTable::typeOfTag(bar(o).typeTag) == BarcodeType::Codabar;
}

// Decides whether two objects agree on a row. The kind chooses the member: a Text row that also
// carries a number, such as the picture ratios, is compared by its text only.
bool sameValue(Kind kind, const Value &a, const Value &b)
{
    switch (kind) {
    case Kind::Text:
        return a.text == b.text;
    // Faces that differ only in case, such as "Arial" and "ARIAL", count as the same font. The
    // text colour is not part of this, as it has its own row.
    case Kind::Font:
        // Size and style bits, faces without case.
        return a.font.height == b.font.height && a.font.weight == b.font.weight && a.font.italic == b.font.italic
            && a.font.underline == b.font.underline && a.font.strikeOut == b.font.strikeOut
            && a.font.faceName.compare(b.font.faceName, Qt::CaseInsensitive) == 0;
    // Numbers, list values and colours are all kept in the number member.
    default:
        return a.number == b.number;
    }
}

const std::vector<Entry> NoYes{{QT_TRANSLATE_NOOP("CObjPropertiesPane", "False"), 0}, {QT_TRANSLATE_NOOP("CObjPropertiesPane", "True"), 1}};
// "Use" is 2 and not 1 because its reader returns flags & 2 without shifting. An entry's value has
// to equal what the reader gives.
const std::vector<Entry> NotUseUse{{QT_TRANSLATE_NOOP("CObjPropertiesPane", "Not Use"), 0}, {QT_TRANSLATE_NOOP("CObjPropertiesPane", "Use"), 2}};
// The values are those of the four-bit fields in the barcode flags, so 0 means that no code is
// set.
const std::vector<Entry> CodabarCodes{{QT_TRANSLATE_NOOP("CObjPropertiesPane", "Not Use"), 0}, {"A", 1}, {"B", 2}, {"C", 3}, {"D", 4}};

// Group captions and list entries are translated by the pane under its own context.
Line group(const char *caption) { return Line{caption, 0, Kind::Number, {}, nullptr}; }

// The order here is the order of the rows. Readers return stored numbers unchanged, except that
// the side is cut to its lowest bit, and the entries carry the same numbers: a rotation of 90
// matches the entry 90, and a line style of 255 matches "No Border". Lengths therefore leave here
// in dots, and numberText turns them into millimetres.
const std::vector<Line> CommonLines{
    {nullptr, 1368, Kind::Enumeration, {}, [](const CWObj &o, int) { return num(base(o).side & 1); }},
    {nullptr, 1369, Kind::Enumeration, {}, [](const CWObj &o, int) { return num(base(o).panel); }},
    {nullptr, 2397, Kind::Enumeration, {{QT_TRANSLATE_NOOP("CObjPropertiesPane", "NOT USE"), 0}, {QT_TRANSLATE_NOOP("CObjPropertiesPane", "USE"), 1}}, [](const CWObj &o, int) { return num(base(o).fixed); }},
    group(QT_TRANSLATE_NOOP("CObjPropertiesPane", "Position")),
    {nullptr, 1367, Kind::Number, {}, [](const CWObj &o, int) { return num(base(o).x); }},
    {nullptr, 1371, Kind::Number, {}, [](const CWObj &o, int) { return num(base(o).y); }},
    {nullptr, 1372, Kind::Number, {}, [](const CWObj &o, int) { return num(base(o).width); }},
    {nullptr, 1362, Kind::Number, {}, [](const CWObj &o, int) { return num(base(o).height); }},
    {nullptr, 1370, Kind::Enumeration, {{"0", 0}, {"90", 90}, {"180", 180}, {"270", 270}},
     [](const CWObj &o, int) { return num(base(o).rotation); }},
    group(QT_TRANSLATE_NOOP("CObjPropertiesPane", "Border")),
    {nullptr, 1360, Kind::Enumeration,
     {{QT_TRANSLATE_NOOP("CObjPropertiesPane", "No Border"), 255}, {QT_TRANSLATE_NOOP("CObjPropertiesPane", "Solid"), 0}, {QT_TRANSLATE_NOOP("CObjPropertiesPane", "Dash"), 1}, {QT_TRANSLATE_NOOP("CObjPropertiesPane", "Dot"), 2}, {QT_TRANSLATE_NOOP("CObjPropertiesPane", "Dash Dot"), 3}, {QT_TRANSLATE_NOOP("CObjPropertiesPane", "Dash Dot Dot"), 4}},
     [](const CWObj &o, int) { return num(base(o).lineStyle); }},
    {nullptr, 1361, Kind::Number, {}, [](const CWObj &o, int) { return num(base(o).lineWidth); }},
    {nullptr, 1357, Kind::Colour, {}, [](const CWObj &o, int) { return num(int(base(o).lineColor)); }},
    group(QT_TRANSLATE_NOOP("CObjPropertiesPane", "Background")),
    {nullptr, 1355, Kind::Enumeration, NoYes, [](const CWObj &o, int) { return num(base(o).fill); }},
    {nullptr, 1354, Kind::Colour, {}, [](const CWObj &o, int) { return num(int(base(o).fillColor)); }},
    group(QT_TRANSLATE_NOOP("CObjPropertiesPane", "Laser")),
    {nullptr, 1365, Kind::Number, {}, [](const CWObj &o, int) { return num(base(o).laserPower); }},
    {nullptr, 1366, Kind::Number, {}, [](const CWObj &o, int) { return num(base(o).laserSpeed); }},
    {nullptr, 1363, Kind::Number, {}, [](const CWObj &o, int) { return num(base(o).laserAngle); }},
};

// The cast in the reader needs a round rectangle, so this table is not for mixed selections.
const std::vector<Line> RoundRectLines{
    {nullptr, 1394, Kind::Number, {}, [](const CWObj &o, int) { return num(static_cast<const CGRRect &>(base(o)).radius); }},
};

// The picture position the edits write as x is 1391, as y 1386.
const std::vector<Line> ImageLines{
    group(QT_TRANSLATE_NOOP("CObjPropertiesPane", "Size")),
    {nullptr, 1385, Kind::Number, {}, [](const CWObj &o, int) { return num(img(o).pixelWidth); }},
    {nullptr, 1384, Kind::Number, {}, [](const CWObj &o, int) { return num(img(o).pixelHeight); }},
    group(QT_TRANSLATE_NOOP("CObjPropertiesPane", "Effect")),
    {nullptr, 1375, Kind::Enumeration, NoYes, [](const CWObj &o, int) { return num(img(o).autoEffect); }},
    {nullptr, 1378, Kind::Number, {}, [](const CWObj &o, int) { return num(img(o).contrast); }},
    {nullptr, 1377, Kind::Number, {}, [](const CWObj &o, int) { return num(img(o).brightness); }},
    {nullptr, 1388, Kind::Number, {}, [](const CWObj &o, int) { return num(img(o).opacity); }},
    {nullptr, 1380, Kind::Enumeration, {{QT_TRANSLATE_NOOP("CObjPropertiesPane", "Color"), 0}, {QT_TRANSLATE_NOOP("CObjPropertiesPane", "Grayscale"), 1}}, [](const CWObj &o, int) { return num(img(o).grey); }},
    group(QT_TRANSLATE_NOOP("CObjPropertiesPane", "Zoom & Position")),
    {nullptr, 1376, Kind::Enumeration, NoYes, [](const CWObj &o, int) { return num(img(o).findPortrait); }},
    {nullptr, 1390, Kind::Enumeration,
     {{QT_TRANSLATE_NOOP("CObjPropertiesPane", "Fit to Width of Frame"), 0}, {QT_TRANSLATE_NOOP("CObjPropertiesPane", "Fit to Height of Frame"), 1}, {QT_TRANSLATE_NOOP("CObjPropertiesPane", "Stretch Fit to Frame"), 2}, {QT_TRANSLATE_NOOP("CObjPropertiesPane", "User Set"), 3}},
     [](const CWObj &o, int) { return num(img(o).zoomMethod); }},
    {nullptr, 1393, Kind::Text, {}, [](const CWObj &o, int) { return Value{img(o).scaleX, ratioText(img(o).scaleX), {}}; }},
    {nullptr, 1382, Kind::Text, {}, [](const CWObj &o, int) { return Value{img(o).scaleY, ratioText(img(o).scaleY), {}}; }},
    {nullptr, 1383, Kind::Enumeration, {{QT_TRANSLATE_NOOP("CObjPropertiesPane", "Left"), 0}, {QT_TRANSLATE_NOOP("CObjPropertiesPane", "Center"), 1}, {QT_TRANSLATE_NOOP("CObjPropertiesPane", "Right"), 2}, {QT_TRANSLATE_NOOP("CObjPropertiesPane", "No Align"), 4}},
     [](const CWObj &o, int) { return num(img(o).alignment & 0x0F); }},
    {nullptr, 1392, Kind::Enumeration, {{QT_TRANSLATE_NOOP("CObjPropertiesPane", "Top"), 0}, {QT_TRANSLATE_NOOP("CObjPropertiesPane", "Middle"), 16}, {QT_TRANSLATE_NOOP("CObjPropertiesPane", "Bottom"), 32}, {QT_TRANSLATE_NOOP("CObjPropertiesPane", "No Align"), 48}},
     [](const CWObj &o, int) { return num(img(o).alignment & 0xF0); }},
    {nullptr, 1391, Kind::Number, {}, [](const CWObj &o, int) { return num(img(o).GetPictureRect().left()); }},
    {nullptr, 1386, Kind::Number, {}, [](const CWObj &o, int) { return num(img(o).GetPictureRect().top()); }},
    group(QT_TRANSLATE_NOOP("CObjPropertiesPane", "Etc.")),
    {nullptr, 1389, Kind::Number, {}, [](const CWObj &o, int) { return num(img(o).radius); }},
    {nullptr, 1379, Kind::Enumeration, {}, [](const CWObj &o, int) { return num(img(o).fieldId); }},
};

// Both alignments share one number: the low four bits hold the horizontal part, the next four the
// vertical part. They are masked but not shifted, which is why the vertical entries are 0, 16 and
// 32. An alignment of 33 gives 33 & 0x0F = 1, Center, and 33 & 0xF0 = 32, Bottom.
const std::vector<Line> TextLines{
    group(QT_TRANSLATE_NOOP("CObjPropertiesPane", "Inner Space")),
    {nullptr, 1401, Kind::Number, {}, [](const CWObj &o, int) { return num(txt(o).marginLeft); }},
    {nullptr, 1405, Kind::Number, {}, [](const CWObj &o, int) { return num(txt(o).marginTop); }},
    {nullptr, 1403, Kind::Number, {}, [](const CWObj &o, int) { return num(txt(o).marginRight); }},
    {nullptr, 1396, Kind::Number, {}, [](const CWObj &o, int) { return num(txt(o).marginBottom); }},
    group(QT_TRANSLATE_NOOP("CObjPropertiesPane", "Align")),
    {nullptr, 1400, Kind::Enumeration, {{QT_TRANSLATE_NOOP("CObjPropertiesPane", "Left"), 0}, {QT_TRANSLATE_NOOP("CObjPropertiesPane", "Center"), 1}, {QT_TRANSLATE_NOOP("CObjPropertiesPane", "Right"), 2}, {QT_TRANSLATE_NOOP("CObjPropertiesPane", "Justify"), 3}},
     [](const CWObj &o, int) { return num(txt(o).alignment & 0x0F); }},
    {nullptr, 1406, Kind::Enumeration, {{QT_TRANSLATE_NOOP("CObjPropertiesPane", "Top"), 0}, {QT_TRANSLATE_NOOP("CObjPropertiesPane", "Middle"), 16}, {QT_TRANSLATE_NOOP("CObjPropertiesPane", "Bottom"), 32}},
     [](const CWObj &o, int) { return num(txt(o).alignment & 0xF0); }},
    group(QT_TRANSLATE_NOOP("CObjPropertiesPane", "Option")),
    {nullptr, 1402, Kind::Enumeration, {{QT_TRANSLATE_NOOP("CObjPropertiesPane", "No Options"), 0}, {QT_TRANSLATE_NOOP("CObjPropertiesPane", "Auto Fit"), 4}, {QT_TRANSLATE_NOOP("CObjPropertiesPane", "Auto Text Wrap"), 5}},
     [](const CWObj &o, int) { return num(int(txt(o).textOptions & 0x0F)); }},
    group(QT_TRANSLATE_NOOP("CObjPropertiesPane", "Font")),
    {nullptr, 1398, Kind::Font, {},
     [](const CWObj &o, int dpiY) {
         // This is the one reader that uses the display resolution, because fonts are stored in
         // points and shown in pixels.
         const CGTxt &t = txt(o);
         Value v;
         // The height is negative, which in Windows fonts means the character height and not the
         // cell height: 12 points at 96 dpi give MulDiv(12, 96, 72) = 16 and so -16. The weight is
         // reduced to bold or normal, 700 or 400.
         v.font = Font{t.faceName.left(32), -MulDiv(t.fontSize, dpiY, 72), (t.styleBits & TextStyle::Bold) ? 700 : 400,
                       (t.styleBits & TextStyle::Italic) != 0, (t.styleBits & TextStyle::Underline) != 0,
                       (t.styleBits & TextStyle::StrikeOut) != 0};
         return v;
     }},
    {nullptr, 1399, Kind::Colour, {}, [](const CWObj &o, int) { return num(int(txt(o).textColor)); }},
    group(QT_TRANSLATE_NOOP("CObjPropertiesPane", "Data")),
    {nullptr, 1404, Kind::Text, {}, [](const CWObj &o, int) { return str(txt(o).text); }},
    {nullptr, 1397, Kind::Enumeration, {}, [](const CWObj &o, int) { return num(txt(o).fieldId); }},
};

// Four rows share the flags: bit 0 shows the digits' row entry, bit 1 is the next option, bits 24
// to 27 hold the start code and bits 28 to 31 the stop code. Flags of 0x21000003 read as "Show",
// "Use", start code 1 for A and stop code 2 for B. The codes are masked after the shift, so no
// higher bits get into them.
const std::vector<Line> BarcodeLines{
    group(QT_TRANSLATE_NOOP("CObjPropertiesPane", "Barcode")),
    {nullptr, 1351, Kind::Enumeration, {},
     [](const CWObj &o, int) { return num(BarcodeListing::listIdOf(BarcodeTypeTable::typeOfTag(bar(o).typeTag))); }},
    {nullptr, 1350, Kind::Number, {}, [](const CWObj &o, int) { return num(bar(o).size); }},
    {nullptr, 1343, Kind::Colour, {}, [](const CWObj &o, int) { return num(int(bar(o).barColor)); }},
    group(QT_TRANSLATE_NOOP("CObjPropertiesPane", "Parameter")),
    {nullptr, 1348, Kind::Number, {}, [](const CWObj &o, int) { return num(bar(o).option1); }},
    {nullptr, 1349, Kind::Number, {}, [](const CWObj &o, int) { return num(bar(o).option2); }},
    group(QT_TRANSLATE_NOOP("CObjPropertiesPane", "Option")),
    {nullptr, 1347, Kind::Enumeration, {{QT_TRANSLATE_NOOP("CObjPropertiesPane", "Not Show"), 0}, {QT_TRANSLATE_NOOP("CObjPropertiesPane", "Show"), 1}}, [](const CWObj &o, int) { return num(int(bar(o).flags & 1)); }},
    {nullptr, 1346, Kind::Enumeration, NotUseUse, [](const CWObj &o, int) { return num(int(bar(o).flags & 2)); }},
    {nullptr, StartCodeItem, Kind::Enumeration, CodabarCodes, [](const CWObj &o, int) { return num(int((bar(o).flags >> 24) & 0xF)); }},
    {nullptr, StopCodeItem, Kind::Enumeration, CodabarCodes, [](const CWObj &o, int) { return num(int((bar(o).flags >> 28) & 0xF)); }},
    group(QT_TRANSLATE_NOOP("CObjPropertiesPane", "Data")),
    {nullptr, 1344, Kind::Text, {}, [](const CWObj &o, int) { return str(bar(o).data); }},
    {nullptr, 1352, Kind::Text, {}, [](const CWObj &o, int) { return str(bar(o).postalCode); }},
    {nullptr, 1345, Kind::Enumeration, {}, [](const CWObj &o, int) { return num(bar(o).fieldId); }},
};

} // namespace

// The tables live as long as the program, so callers may keep the reference. A group without a
// case of its own gets the common table.
const std::vector<Line> &linesOf(Group g)
{
    switch (g) {
    case Group::RoundRect:
        return RoundRectLines;
    case Group::Image:
        return ImageLines;
    case Group::Text:
        return TextLines;
    case Group::Barcode:
        return BarcodeLines;
    default:
        return CommonLines;
    }
}

// Compares the whole bit set, so exactly one listed type must be selected. Two texts still set
// just the text bit and match; a text with an image sets two bits and gives false. On false g is
// left as it was, so callers must look at the result first.
bool typeGroupOf(int typeBits, Group &g)
{
    static const std::pair<int, Group> Kinds[] = {{1 << ObjectType::RoundRect, Group::RoundRect},
                                                  {1 << ObjectType::Image, Group::Image},
                                                  {1 << ObjectType::Text, Group::Text},
                                                  {1 << ObjectType::Barcode, Group::Barcode}};
    for (const auto &[bits, group] : Kinds)
        if (bits == typeBits) {
            g = group;
            return true;
        }
    return false;
}

// Returns one entry per line that is not a caption, in table order, even when the selection is
// empty. For each line the first object with an element gives the value, and the following ones
// either agree or clear the flag.
std::vector<Shown> fill(Group g, const std::vector<CWObj *> &selection, int displayDpiY)
{
    std::vector<Shown> shown;
    const std::vector<Line> &lines = linesOf(g);
    shown.reserve(lines.size());
    for (const Line &line : lines) {
        // Captions have no reader, so they must be skipped before the call below.
        if (line.groupCaption)
            continue;
        // The flag starts false, so a row for which no object has an element does not pass for a
        // shared value.
        Shown s{line.item, line.kind, false, {}};
        const CWObj *before = nullptr;
        for (const CWObj *obj : selection) {
            // Skipped objects do not become the predecessor either, so the next one is measured
            // against the last object that had an element.
            if (!obj->element())
                continue;
            const Value current = line.read(*obj, displayDpiY);
            if (!before) {
                s.same = true;
                s.value = current;
            } else if ((line.item == StartCodeItem || line.item == StopCodeItem) && !isCodabar(*before)) {
                // Only Codabar barcodes have the codes: one that follows another type shows its own.
                s.value = current;
            } else if (!sameValue(line.kind, s.value, current)) {
                // The value found so far stays in the entry; the cleared flag says that it does
                // not hold for the whole selection. Later objects cannot restore agreement, so the
                // loop ends.
                s.same = false;
                break;
            }
            // The start and stop code rule asks about the object just before, so this has to move
            // on with each one. With another type first, then Codabar with A, then Codabar with B,
            // the second object replaces the value by 1, and the third compares 2 with 1 and
            // clears the flag.
            before = obj;
        }
        shown.push_back(std::move(s));
    }
    return shown;
}

// Collects one set of bits over all selected barcodes. Other objects add nothing, and a selection
// without barcodes gives 0.
std::uint32_t symbologySet(const std::vector<CWObj *> &selection)
{
    std::uint32_t set = 0;
    for (const CWObj *obj : selection)
        if (obj->objectType() == ObjectType::Barcode && obj->element())
            set |= CGBar::GetSymbologyBit(bar(*obj).typeTag);
    return set;
}

int barcodeGroup(const std::vector<CWObj *> &selection)
{
    // -2 stands for no barcode met yet. It has to differ from -1, the answer for mixed groups, or
    // the first barcode could not be told from a mismatch.
    int group = -2;
    for (const CWObj *obj : selection) {
        if (obj->objectType() != ObjectType::Barcode || !obj->element())
            continue;
        const int g = BarcodeListing::groupOfTag(bar(*obj).typeTag);
        if (group == -2)
            group = g;
        else if (group != g)
            return -1;
    }
    // No barcode at all gives -1 too, so the caller sees the same answer as for mixed groups.
    return group == -2 ? -1 : group;
}

// The ratio is in hundredths of a percent: 12345 becomes "123.45 %". The doubled sign in the
// format prints a single one.
QString ratioText(int ratio)
{
    return QString::asprintf("%.2f %%", ratio / 100.0);
}

namespace {

// Says how a stored number relates to its text. Dots and Tenths are scaled to millimetres; Points,
// Percent and Pixels only get a suffix.
enum class Unit { None, Dots, Tenths, Points, Percent, Pixels };

// The number items whose value has a unit; the others show the bare number.
const std::pair<int, Unit> ItemUnits[] = {
    {1367, Unit::Dots},    {1371, Unit::Dots},    {1372, Unit::Dots},    {1362, Unit::Dots},
    {1401, Unit::Dots},    {1405, Unit::Dots},    {1403, Unit::Dots},    {1396, Unit::Dots},
    {1391, Unit::Dots},    {1386, Unit::Dots},    {1361, Unit::Tenths},  {1350, Unit::Points},
    {1394, Unit::Percent}, {1389, Unit::Percent}, {1388, Unit::Percent}, {1365, Unit::Percent},
    {1385, Unit::Pixels},  {1384, Unit::Pixels},
};

// Used for both directions, so an item is read back in the unit it was shown in. Items not in the
// table, such as 1366, have no unit.
Unit unitOf(int item)
{
    for (const auto &[id, unit] : ItemUnits)
        if (id == item)
            return unit;
    return Unit::None;
}

} // namespace

QString numberText(int item, int value)
{
    switch (unitOf(item)) {
    case Unit::Dots:
        // Goes through whole hundredths of a millimetre: a value equal to DotsPerInch is one inch,
        // gives 2540 and shows "25.40 mm".
        return QString::asprintf("%.2f mm", MulDiv(value, 2540, CardUnits::DotsPerInch) / 100.0);
    case Unit::Tenths:
        return QString::asprintf("%.1f mm", value / 10.0);
    case Unit::Points:
        return QStringLiteral("%1 pt").arg(value);
    case Unit::Percent:
        return QStringLiteral("%1 %").arg(value);
    case Unit::Pixels:
        return QStringLiteral("%1 px").arg(value);
    default:
        return QString::number(value);
    }
}

// Takes the number at the start of the text and ignores what follows, so the output of numberText
// can be read back with its unit. A comma counts as a decimal sign and not as a thousands
// separator: "1,234.5" stops at the point and reads as 1.234.
std::optional<int> numberOf(int item, const QString &text)
{
    // The leading number: a sign, digits and a decimal part (point or comma).
    const QString t = text.trimmed();
    qsizetype end = 0;
    if (end < t.size() && (t[end] == u'-' || t[end] == u'+'))
        ++end;
    // Counted from behind the sign, so a lone "-" has no digits.
    const qsizetype digitsFrom = end;
    while (end < t.size() && t[end].isDigit())
        ++end;
    bool digits = end > digitsFrom;
    if (end < t.size() && (t[end] == u'.' || t[end] == u',')) {
        const qsizetype point = end++;
        while (end < t.size() && t[end].isDigit())
            ++end;
        // Digits on either side of the separator are enough: ".5" is accepted, while "." alone is
        // not.
        digits = digits || end > point + 1;
    }
    // An empty text or one that starts with letters ends here. Returning no value keeps it apart
    // from a typed 0.
    if (!digits)
        return std::nullopt;
    QString number = t.left(end);
    number.replace(u',', u'.');
    // Far beyond any card, but still a number the stored fields can be clamped from.
    const double value = std::clamp(number.toDouble(), -1e7, 1e7);
    switch (unitOf(item)) {
    case Unit::Dots:
        // Reverses numberText: "25.40 mm" gives 2540 and then DotsPerInch dots. Rounding is needed
        // because a product can fall just short of a whole number, as 0.29 * 100 does. The limit
        // of 1e7 keeps the product within 1e9, which fits an int.
        return MulDiv(int(std::lround(value * 100)), CardUnits::DotsPerInch, 2540);
    case Unit::Tenths:
        return int(std::lround(value * 10));
    default:
        // The fraction is dropped towards zero and not rounded, so "12.9 %" gives 12 and "-0.5"
        // gives 0.
        return int(value); // "%d" reads the whole part
    }
}

} // namespace PaneRows
