/*
 * Applies a value entered in the properties grid to the selected objects as an undoable edit.
 * OnGridNotify receives the item and its text and sends it either to an editor for that item or to
 * the entry of the Rows table with the same id. Both the table and nearly every such editor end in
 * editEach, which opens an undo step, records an object before writing it, and drops the step when
 * no write took effect. Rotation walks the selection itself, and the panel change is left to the
 * model. The writers cast without checking, so they rely on editEach having filtered the objects
 * by kind.
 */
#include "GridEdits.h"

#include "DesignViewModel.h"
#include "EditSupport.h"

#include "FieldValueStep.h"

#include "document/CGBar.h"
#include "document/CGFld.h"
#include "document/CGImg.h"
#include "document/CGRRect.h"
#include "document/CGTxt.h"
#include "document/DesignState.h"
#include "document/FieldList.h"
#include "document/ImagePending.h"
#include "document/barcode/BarcodeListing.h"
#include "foundation/texts/MessageBoxes.h"
#include "foundation/texts/TextLookup.h"
#include "properties/ImageEditValues.h"
#include "properties/PaneRows.h"
#include "document/CGTrack.h"
#include "document/CWObj.h"
#include "document/FrameRotation.h"

#include <QStringList>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace GridEdits {

namespace {

// "red; green; blue" to a COLORREF; a malformed colour is not applied.
std::optional<COLORREF> colour(const QString &text)
{
    // Exactly three parts are required, with spaces around each allowed. "255; 128; 0" passes and
    // gives 0x0080FF; "255; 128" and "255; 128; 300" give no colour.
    const QStringList parts = text.split(QLatin1Char(';'));
    if (parts.size() != 3)
        return std::nullopt;
    COLORREF c = 0;
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        const int v = parts[i].trimmed().toInt(&ok);
        if (!ok || v < 0 || v > 255)
            return std::nullopt;
        // COLORREF keeps red in the lowest byte, green in the next and blue in the third, so part
        // i is shifted by 8 * i bits.
        c |= COLORREF(v) << (8 * i);
    }
    return c;
}

// Writes a colour that reads; false (nothing written) for one that does not.
bool setColour(COLORREF &field, const QString &text)
{
    const auto c = colour(text);
    if (c)
        field = *c;
    return c.has_value();
}

// What a row's writer gets: the typed text, its number in the item's stored unit (0
// for a text that is no number) and, for list items, the data of the list entry with
// that text.
struct Input {
    // Held by reference, so an Input must not outlive the text it was made from.
    const QString &text;
    std::optional<int> typed;
    int listData;
    // Filled from typed, which works because members are initialised in the order they are
    // declared; keep it below typed. Writers that must tell "no number" from a typed 0 read typed
    // instead.
    int number = typed.value_or(0);
};

using Types = std::uint32_t;
namespace Kind = UndoTypeCode::Types;

// One grid item and how to write it. The write member is a plain function pointer, so the lambdas
// in the table can capture nothing: whatever they need has to come through the object or the
// Input.
struct Row {
    int item;
    int undoCode;
    // A mask with one bit per object type, tested in ofKinds.
    Types kinds;                  // Kind::Any for every object
    // Needed when a write changes more than its own setting, such as a brightness that also ends
    // the automatic effect. A shorter list in the table is filled up with zeros, which read as
    // NoCode.
    std::array<int, 3> alsoCodes; // further undo codes the object is recorded under (0 none)
    bool needsText;               // an empty text does nothing
    // Writes the value into the object; false when the text gives no value to write.
    bool (*write)(CWObj &, const Input &);
};

// These accessors cast without a check and dereference the element, so they may be called only for
// an object that has an element of the matching type. In editEach the null test and the kind mask
// make sure of that; a row with the wrong mask would break it.
CGImg &img(CWObj &o) { return static_cast<CGImg &>(*o.element()); }
CGTxt &txt(CWObj &o) { return static_cast<CGTxt &>(*o.element()); }
CGBar &bar(CWObj &o) { return static_cast<CGBar &>(*o.element()); }
CGBase &base(CWObj &o) { return *o.element(); }

// Hand-set picture values end the automatic effect first.
void autoEffectOff(CGImg &i)
{
    if (i.autoEffect)
        i.SetAutoEffect(0, false);
}

// Called before a hand-set zoom, position or alignment is written, so that the portrait search is
// no longer on when the new setting arrives.
void findPortraitOff(CGImg &i)
{
    if (i.findPortrait)
        i.SetFindPortrait(0, false);
}

// A ratio typed in percent, in 1/10000, kept within the nudges' range.
int zoomRatio(const QString &text)
{
    bool ok = false;
    const double percent = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(percent))
        return 1;
    return int(std::clamp(std::lround(std::clamp(percent, -1e9, 1e9) * 100.0), 1L, 65535L));
}

// Takes the bits of the mask from the value; false for a list text with no entry.
bool takeBits(std::uint32_t &flags, std::uint32_t mask, int listData, int shift = 0)
{
    if (listData < 0)
        return false;
    // Bits outside the mask keep their value, and bits of the list data that do not fit the mask
    // are cut off. With mask 0x0F000000 and shift 24, an entry of 2 sets 0x02000000 and leaves the
    // other 28 bits alone.
    flags = (flags & ~mask) | ((std::uint32_t(listData) << shift) & mask);
    return true;
}

// Guards the two rows that write the top eight flag bits. For a barcode of another type the row's
// write returns false before takeBits runs, so its flags stay as they are.
bool isCodabar(CWObj &o)
{
    return BarcodeTypeTable::typeOfTag(bar(o).typeTag) == BarcodeType::Codabar;
}

// The margin fields are 16 bits wide and unsigned. Without the clamp a typed 70000 would wrap to
// 4464 and -5 to 65531; with it they become 65535 and 0.
std::uint16_t margin(int typed) { return std::uint16_t(std::clamp(typed, 0, 0xFFFF)); }

// Picked is the list data of the entry, negative for a text that has none. The free entries, 4
// across and 0x30 down, leave the portrait search as it is; a fixed edge or centre ends it first.
// ProcessImage runs last so that it sees the new alignment.
bool alignImage(CGImg &i, int picked, bool horizontal)
{
    if (picked < 0)
        return false;
    const bool free = horizontal ? picked == 4 : picked == 0x30;
    if (!free)
        findPortraitOff(i);
    i.alignment = std::uint16_t(pairedAlignment(i.alignment, picked, horizontal));
    i.ProcessImage();
    return true;
}

// Uses the same pairing rule as pictures. The result fits in eight bits, since it has one
// hexadecimal digit for each direction.
bool alignText(CGTxt &t, int picked, bool horizontal)
{
    if (picked < 0)
        return false;
    t.alignment = std::uint8_t(pairedAlignment(t.alignment, picked, horizontal));
    return true;
}

// A typed picture position puts the picture where it says: free alignment, the user
// ratio, no portrait search.
bool offsetPicture(CGImg &i, int typed, bool isX)
{
    // The low digit alone decides: 4 there means free, and pairedAlignment gives free only to both
    // directions at once, as 0x34.
    if ((i.alignment & 0x0F) != 4)
        i.alignment = 0x34;
    // Applied at once: the picture rectangle read next is the user ratio's.
    if (i.zoomMethod != 3)
        i.SetZoom(3, i.scaleX, i.scaleY, true);
    findPortraitOff(i);
    // Only one coordinate was typed; the other is taken from where the picture is now, so that it
    // moves along one axis only.
    const QRect picture = i.GetPictureRect();
    if (isX)
        i.MovePictureTo(typed, picture.top());
    else
        i.MovePictureTo(picture.left(), typed);
    return true;
}

// Marks an unused slot in alsoCodes; editEach skips it when it records.
constexpr int NoCode = 0;
constexpr std::array<int, 3> None{NoCode, NoCode, NoCode};

// One entry per item the view writes with the same frame; the items with their own
// walk (rotation, panel, automatic effect, find portrait, text, data, barcode type,
// bound fields, font) are handled below.
const Row Rows[] = {
    {1367, UndoTypeCode::Move, Kind::Any, None, false, [](CWObj &o, const Input &in) { base(o).x = in.number; return true; }},
    {1371, UndoTypeCode::Move, Kind::Any, None, false, [](CWObj &o, const Input &in) { base(o).y = in.number; return true; }},
    {1372, UndoTypeCode::Resize, Kind::Any, None, false,
     [](CWObj &o, const Input &in) {
         // SetBounds takes two corners, so the right edge is worked out from the left one, which
         // stays. A width below 1 is raised to 1: with x at 100 a typed 0 puts the right edge at
         // 101.
         CGBase &e = base(o);
         e.SetBounds(e.x, e.y, e.x + std::max(in.number, 1), e.y + e.height, true);
         return true;
     }},
    {1362, UndoTypeCode::Resize, Kind::Any, None, false,
     [](CWObj &o, const Input &in) {
         // The same for the height: the top edge stays and the bottom edge ends up at least one
         // unit from it.
         CGBase &e = base(o);
         e.SetBounds(e.x, e.y, e.x + e.width, e.y + std::max(in.number, 1), true);
         return true;
     }},
    // The panel code's record keeps side and panel only; the dialog's keeps the flag too.
    {2397, UndoTypeCode::GridPanel, Kind::Any, {UndoTypeCode::PropertyDialog}, false,
     [](CWObj &o, const Input &in) { base(o).fixed = in.listData; return in.listData >= 0; }},
    {1360, UndoTypeCode::LineFill11, Kind::Any, None, false,
     [](CWObj &o, const Input &in) {
         if (in.listData < 0)
             return false;
         base(o).lineStyle = std::uint16_t(in.listData);
         // Style 255 also sets the stored width to 0. Picking another style afterwards does not
         // bring the width back here; it has to be entered again.
         if (in.listData == 255)
             base(o).lineWidth = 0;
         return true;
     }},
    {1361, UndoTypeCode::LineFill10, Kind::Any, None, false,
     [](CWObj &o, const Input &in) { base(o).lineWidth = std::uint16_t(in.typed.value_or(1)); return true; }},
    {1357, UndoTypeCode::LineFill9, Kind::Any, None, false, [](CWObj &o, const Input &in) { return setColour(base(o).lineColor, in.text); }},
    // The list's data (its captions are in the language shown); a typed "false" as before.
    {1355, UndoTypeCode::LineFill8, Kind::Any, None, false,
     [](CWObj &o, const Input &in) {
         // A text found in the list goes by its data, where 0 means no fill. Only for a text that
         // is not in the list does the wording count: "False" turns the fill off and any other
         // text turns it on.
         base(o).fill = in.listData >= 0 ? in.listData != 0 : in.text.compare(QLatin1String("false"), Qt::CaseInsensitive) != 0;
         return true;
     }},
    {1354, UndoTypeCode::LineFill8, Kind::Any, None, false, [](CWObj &o, const Input &in) { return setColour(base(o).fillColor, in.text); }},
    {1365, UndoTypeCode::GridFormat14, Kind::Any, None, false,
     [](CWObj &o, const Input &in) { base(o).laserPower = std::clamp(in.number, 0, 100); return true; }},
    {1366, UndoTypeCode::GridFormat15, Kind::Any, None, false,
     [](CWObj &o, const Input &in) { base(o).laserSpeed = std::clamp(in.number, 0, 1600); return true; }},
    {1363, UndoTypeCode::GridFormat16, Kind::Any, None, false,
     [](CWObj &o, const Input &in) { base(o).laserAngle = laserAngle(in.number); return true; }},
    {1394, UndoTypeCode::CornerRadius, 1u << ObjectType::RoundRect, None, false,
     [](CWObj &o, const Input &in) { static_cast<CGRRect &>(base(o)).radius = std::clamp(in.number, 0, 100); return true; }},
    {1389, UndoTypeCode::CornerRadius, Kind::Image, None, false,
     [](CWObj &o, const Input &in) { img(o).radius = std::clamp(in.number, 0, 100); return true; }},

    // Pictures.
    {1377, UndoTypeCode::ImageBrightness, Kind::Image, {UndoTypeCode::ImageAutoEffect}, false,
     [](CWObj &o, const Input &in) {
         CGImg &i = img(o);
         // Ending the automatic effect changes a second setting, which is why these picture rows
         // name ImageAutoEffect among their further undo codes.
         autoEffectOff(i);
         // Brightness and contrast are set as a pair, so the one that was not edited is passed
         // back with its present value.
         i.SetContrastBrightness(std::clamp(in.number, ImageEditValues::kBrightnessMin, ImageEditValues::kBrightnessMax), i.contrast, true);
         return true;
     }},
    {1378, UndoTypeCode::ImageContrast, Kind::Image, {UndoTypeCode::ImageAutoEffect}, false,
     [](CWObj &o, const Input &in) {
         CGImg &i = img(o);
         autoEffectOff(i);
         i.SetContrastBrightness(i.brightness, std::clamp(in.number, ImageEditValues::kContrastMin, ImageEditValues::kContrastMax), true);
         return true;
     }},
    {1380, UndoTypeCode::ImageGrey, Kind::Image, {UndoTypeCode::ImageAutoEffect}, false,
     [](CWObj &o, const Input &in) {
         CGImg &i = img(o);
         // Tested before the automatic effect is ended, so a text without a list entry leaves the
         // picture as it was.
         if (in.listData < 0)
             return false;
         autoEffectOff(i);
         if (in.listData) {
             i.SetColorEffect(in.listData, true);
         } else {
             // Turning the effect off passes false and then asks for the picture to be made again
             // in a call of its own, whereas turning it on passes true.
             i.SetColorEffect(0, false);
             i.Reprocess();
         }
         return true;
     }},
    {1388, UndoTypeCode::ImageOpacity, Kind::Image, {UndoTypeCode::ImageAutoEffect}, false,
     [](CWObj &o, const Input &in) {
         CGImg &i = img(o);
         autoEffectOff(i);
         i.SetImageProperty(ImagePropType::Opacity, std::clamp(in.number, 0, 100), 0, 0, true);
         return true;
     }},
    {1390, UndoTypeCode::ImageScale, Kind::Image, {UndoTypeCode::ImageZoom, UndoTypeCode::ImagePortrait, UndoTypeCode::ImageAlign}, false,
     [](CWObj &o, const Input &in) {
         CGImg &i = img(o);
         if (in.listData < 0)
             return false;
         findPortraitOff(i);
         // Free alignment goes only with the user ratio, method 3. For any other method a free
         // picture is given alignment 0x11, while one that already has a fixed alignment keeps it.
         if (in.listData != 3 && (i.alignment & 0x0F) == 4)
             i.alignment = 0x11;
         i.SetZoom(in.listData, i.scaleX, i.scaleY, true);
         return true;
     }},
    {1393, UndoTypeCode::ImageScale, Kind::Image, {UndoTypeCode::ImagePosition, UndoTypeCode::ImageZoom, UndoTypeCode::ImagePortrait}, false,
     [](CWObj &o, const Input &in) {
         CGImg &i = img(o);
         findPortraitOff(i);
         // Only the horizontal ratio is new; the vertical one is passed as it stands. Keeping the
         // centre in place can move the picture's corner, so the row records the position as well.
         ZoomImageKeepCenter(i, zoomRatio(in.text), i.scaleY, true);
         return true;
     }},
    {1382, UndoTypeCode::ImageScale, Kind::Image, {UndoTypeCode::ImagePosition, UndoTypeCode::ImageZoom, UndoTypeCode::ImagePortrait}, false,
     [](CWObj &o, const Input &in) {
         CGImg &i = img(o);
         findPortraitOff(i);
         ZoomImageKeepCenter(i, i.scaleX, zoomRatio(in.text), true);
         return true;
     }},
    {1383, UndoTypeCode::ImageAlign, Kind::Image, {UndoTypeCode::ImagePortrait}, false,
     [](CWObj &o, const Input &in) { return alignImage(img(o), in.listData, true); }},
    {1392, UndoTypeCode::ImageAlign, Kind::Image, {UndoTypeCode::ImagePortrait}, false,
     [](CWObj &o, const Input &in) { return alignImage(img(o), in.listData, false); }},
    {1391, UndoTypeCode::ImagePosition, Kind::Image, {UndoTypeCode::ImageAlign, UndoTypeCode::ImageZoom, UndoTypeCode::ImagePortrait}, false,
     [](CWObj &o, const Input &in) { return offsetPicture(img(o), in.number, true); }},
    {1386, UndoTypeCode::ImagePosition, Kind::Image, {UndoTypeCode::ImageAlign, UndoTypeCode::ImageZoom, UndoTypeCode::ImagePortrait}, false,
     [](CWObj &o, const Input &in) { return offsetPicture(img(o), in.number, false); }},

    // Texts.
    {1399, UndoTypeCode::Color, Kind::Text, None, false, [](CWObj &o, const Input &in) { return setColour(txt(o).textColor, in.text); }},
    {1401, UndoTypeCode::TextMargins, Kind::Text, None, false, [](CWObj &o, const Input &in) { txt(o).marginLeft = margin(in.number); return true; }},
    {1405, UndoTypeCode::TextMargins, Kind::Text, None, false, [](CWObj &o, const Input &in) { txt(o).marginTop = margin(in.number); return true; }},
    {1403, UndoTypeCode::TextMargins, Kind::Text, None, false, [](CWObj &o, const Input &in) { txt(o).marginRight = margin(in.number); return true; }},
    {1396, UndoTypeCode::TextMargins, Kind::Text, None, false, [](CWObj &o, const Input &in) { txt(o).marginBottom = margin(in.number); return true; }},
    {1400, UndoTypeCode::TextAlign, Kind::Text, None, false,
     [](CWObj &o, const Input &in) { return alignText(txt(o), in.listData, true); }},
    {1406, UndoTypeCode::TextAlign, Kind::Text, None, false,
     [](CWObj &o, const Input &in) { return alignText(txt(o), in.listData, false); }},
    {1402, UndoTypeCode::TextOptions, Kind::Text, None, false,
     [](CWObj &o, const Input &in) {
         // The list choice lives in the low four bits of textOptions. The higher bits are other
         // settings and must survive the write.
         if (in.listData < 0)
             return false;
         txt(o).textOptions = (txt(o).textOptions & ~0x0Fu) | (std::uint32_t(in.listData) & 0x0Fu);
         return true;
     }},

    // Barcodes.
    {1350, UndoTypeCode::BarcodeFormat48, Kind::Barcode, None, true, [](CWObj &o, const Input &in) { bar(o).size = in.number; return true; }},
    {1347, UndoTypeCode::BarcodeFlags, Kind::Barcode, None, true,
     [](CWObj &o, const Input &in) { return takeBits(bar(o).flags, 0x1u, in.listData); }},
    {1346, UndoTypeCode::BarcodeFlags, Kind::Barcode, None, true,
     [](CWObj &o, const Input &in) { return takeBits(bar(o).flags, 0x2u, in.listData); }},
    {1348, UndoTypeCode::BarcodeListOption, Kind::Barcode, None, true,
     [](CWObj &o, const Input &in) { bar(o).option1 = std::int16_t(in.number); return true; }},
    {1349, UndoTypeCode::BarcodeListOption, Kind::Barcode, None, true,
     [](CWObj &o, const Input &in) { bar(o).option2 = std::int16_t(in.number); return true; }},
    {1342, UndoTypeCode::BarcodeFlags, Kind::Barcode, None, true,
     [](CWObj &o, const Input &in) { return isCodabar(o) && takeBits(bar(o).flags, 0x0F000000u, in.listData, 24); }},
    {1341, UndoTypeCode::BarcodeFlags, Kind::Barcode, None, true,
     [](CWObj &o, const Input &in) { return isCodabar(o) && takeBits(bar(o).flags, 0xF0000000u, in.listData, 28); }},
    {1343, UndoTypeCode::BarcodeColor, Kind::Barcode, None, false, [](CWObj &o, const Input &in) { return setColour(bar(o).barColor, in.text); }},
    {1352, UndoTypeCode::BarcodePostalCode, Kind::Barcode, None, true,
     [](CWObj &o, const Input &in) { bar(o).setPostalCode(in.text); return true; }},
};

constexpr int RotationItem = 1370;

// Turns one object to an absolute rotation, a multiple of 90. For a picture the frame, fit mode
// and alignment follow the turn, so they are worked out from the difference before the new
// rotation is stored.
void rotate(CWObj &obj, int newRotation)
{
    CGBase &e = *obj.element();
    // Adding 360 keeps the difference from going negative for a stored rotation of 0 to 359: from
    // 270 to 90 gives 180, and from 90 to 0 gives 270.
    const int delta = (newRotation - e.rotation + 360) % 360;
    if (auto *img = dynamic_cast<CGImg *>(&e)) {
        // A background picture keeps its frame; only its fit mode, alignment and rotation change.
        if (!img->background)
            GetRotatedFrameRect(obj, delta, false);
        SwapFitModeForRotation(*img, img->zoomMethod, delta);
        // The alignment is turned by quarter turns, so a delta of 270 is passed as 3.
        img->alignment = std::uint16_t(ImageAlignmentTurn::turned(img->alignment, delta / 90));
        img->SetRotation(newRotation, true);
        return;
    }
    e.rotation = newRotation;
    // Only an odd number of quarter turns exchanges width and height. A half turn leaves the frame
    // as it is, and 90 and 270 need the same frame, so 90 is passed for both.
    if ((delta / 90) & 1)
        GetRotatedFrameRect(obj, 90, true);
}

} // namespace

// Gives 0 or an angle of 20 to 35 in either direction. Small angles are pushed out to 20, not down
// to 0: 5 gives 20, -7 gives -20 and 50 gives 35.
int laserAngle(int typed)
{
    if (typed == 0)
        return 0;
    if (typed > 0 && typed < 20)
        return 20;
    if (typed < 0 && typed > -20)
        return -20;
    return std::clamp(typed, -35, 35);
}

// Rounds down to a quarter turn within 0 to 270, so 100 gives 90 and 359 gives 270. The remainder
// is taken twice because % keeps the sign in C++: -30 becomes 330 and then 270.
int quarterRotation(int typed)
{
    const int inTurn = ((typed % 360) + 360) % 360;
    return inTurn - inTurn % 90;
}

// Combines a new choice for one direction with the present alignment of the other. The low digit
// is horizontal and the high digit vertical; 4 and 0x30 mean free and occur only together, as
// 0x34. Picking free in one direction therefore frees both. Leaving free for a fixed choice gives
// the other direction its value 1: from 0x34, a horizontal 2 gives 0x12 and a vertical 0x20 gives
// 0x21.
int pairedAlignment(int present, int picked, bool horizontal)
{
    const int h = present & 0x0F;
    const int v = present & 0xF0;
    if (horizontal) {
        if (picked == 4)
            return 0x34;
        return v == 0x30 ? picked | 0x10 : picked | v;
    }
    if (picked == 0x30)
        return 0x34;
    return h == 4 ? picked | 0x01 : picked | h;
}

namespace {

// Any is tested first and lets every type pass; otherwise the bit numbered by the object's type
// has to be set in the mask.
bool ofKinds(const CWObj &obj, Types kinds)
{
    return kinds == Kind::Any || (kinds & (1u << obj.objectType())) != 0;
}

// Opens the step, records and writes every selected object of the kinds; a step in
// which nothing changed is dropped again.
template <typename Write>
bool editEach(DesignViewModel &model, int undoCode, Types kinds, std::array<int, 3> alsoCodes, Write write)
{
    EditSupport::openStep(model, undoCode);
    bool changed = false;
    for (CWObj *obj : EditSupport::selection(model)) {
        if (!obj->element() || !ofKinds(*obj, kinds))
            continue;
        // Records are taken before the write, while the object still holds its old values. They
        // are made even if the write then declines, which is why a step without a change has to be
        // dropped as a whole.
        EditSupport::record(model, undoCode, obj);
        for (int code : alsoCodes) {
            if (code != NoCode)
                EditSupport::record(model, code, obj);
        }
        // The write stands on the left of || on purpose. The other way round, the first success
        // would stop the remaining objects from being written.
        changed = write(*obj) || changed;
        obj->track().UpdateHandles();
    }
    // One object that took the value is enough to keep the step. A selection with no object of the
    // right kind also ends up here.
    if (!changed) {
        EditSupport::dropStep(model);
        return false;
    }
    EditSupport::changed(model);
    return true;
}

constexpr int TextItem = 1404;
constexpr int DataItem = 1344;
constexpr int BarcodeTypeItem = 1351;

// New text or data; the field of the last edited object takes it as its sample value.
bool editContent(DesignViewModel &model, int itemId, const QString &text)
{
    // An empty text is a valid content for a text object, but barcodes do not take empty data.
    const bool isText = itemId == TextItem;
    if (!isText && text.isEmpty())
        return false;
    CWObj *last = nullptr;
    const bool changed = editEach(model, isText ? UndoTypeCode::TextContent : UndoTypeCode::BarcodeContent,
                                  isText ? Kind::Text : Kind::Barcode, None, [&](CWObj &o) {
                                      if (isText)
                                          txt(o).text = text;
                                      else
                                          bar(o).setData(text);
                                      last = &o;
                                      return true;
                                  });
    // Runs after the walk, so only the object written last passes its value on; fields bound to
    // the other selected objects are not given the text here. A negative id means the object is
    // not bound.
    if (changed && last && last->boundFieldId() >= 0)
        FieldValueStep::apply(model.state(), model.currentSide(), last->boundFieldId(), text, last);
    return changed;
}

// A type of the other group (one- or two-dimensional) is no choice for a barcode.
bool editBarcodeType(DesignViewModel &model, const QString &name)
{
    // The name's group is looked up once, and a name without a group ends the edit before a step
    // is opened.
    const int group = BarcodeListing::groupOfName(name);
    if (group < 0)
        return false;
    const BarcodeTag tag = GetBarcodeTagByName(name);
    return editEach(model, UndoTypeCode::BarcodeFormat47, Kind::Barcode, None, [&](CWObj &o) {
        // In a mixed selection the barcodes of the same group change and the others stay as they
        // are. If none matches, editEach drops the step.
        if (BarcodeListing::groupOfTag(bar(o).typeTag) != group)
            return false;
        bar(o).setType(tag);
        return true;
    });
}

constexpr int AutoEffectItem = 1375;
constexpr int FindPortraitItem = 1376;

// The image's frame set again as it stands, then every selected object's track ended
// and its handles placed, and every selected picture laid out again with its zoom.
void refreshFrame(DesignViewModel &model, CGImg &image)
{
    // The qualified call runs the base class's SetFrame itself, without going to an override in
    // the picture class.
    image.CGBase::SetFrame(image.x, image.y, image.x + image.width, image.y + image.height);
    model.fullRedraw();
    for (CWObj *obj : EditSupport::selection(model)) {
        obj->EndTrack();
        obj->track().UpdateHandles();
        if (auto *i = dynamic_cast<CGImg *>(obj->element()))
            i->SetImageProperty(ImagePropType::Zoom, i->zoomMethod, i->scaleX, i->scaleY, true);
    }
}

// Value is the list data, negative for a text with no entry. Switching on also resets opacity,
// brightness and contrast, so these three are recorded too; switching off lays the selection out
// again.
bool editAutoEffect(DesignViewModel &model, int value)
{
    if (value < 0)
        return false;
    return editEach(model, UndoTypeCode::ImageAutoEffect, Kind::Image,
                    {UndoTypeCode::ImageBrightness, UndoTypeCode::ImageContrast, UndoTypeCode::ImageOpacity}, [&](CWObj &o) {
                        CGImg &i = img(o);
                        i.SetAutoEffect(value, true);
                        if (value == 1) {
                            // The automatic effect works on the picture as it is.
                            i.SetImageProperty(ImagePropType::Opacity, 100, 0, 0, true);
                            i.SetContrastBrightness(0, 0, true);
                        } else if (value == 0) {
                            refreshFrame(model, i);
                        }
                        return true;
                    });
}

// The order matters. The user ratio is set first, refreshFrame then applies each picture's zoom
// again, and only after that is the search switched, so that the layout work does not follow it.
// Zoom, alignment and position are recorded along with the portrait setting.
bool editFindPortrait(DesignViewModel &model, int value)
{
    if (value < 0)
        return false;
    return editEach(model, UndoTypeCode::ImagePortrait, Kind::Image,
                    {UndoTypeCode::ImageZoom, UndoTypeCode::ImageAlign, UndoTypeCode::ImagePosition}, [&](CWObj &o) {
                        CGImg &i = img(o);
                        if (value == 1)
                            i.SetZoom(3, i.scaleX, i.scaleY, true);
                        refreshFrame(model, i);
                        i.SetFindPortrait(value, true);
                        // The search starts from the raw picture: effects are made again.
                        if (i.grey == 1) {
                            i.SetColorEffect(1, true);
                            i.Reprocess();
                        }
                        // An opacity of 100 is full, so there is nothing to apply again.
                        if (i.opacity != 100)
                            i.SetImageProperty(ImagePropType::Opacity, i.opacity, 0, 0, true);
                        return true;
                    });
}

constexpr int FontItem = 1398;

// Takes the font from the pane's record, not from the item's text. Face, size and all four style
// flags are written together, so texts with different fonts end up with the same one. The
// resolution is checked because it is the divisor below.
bool editFont(DesignViewModel &model, const std::optional<GridFont> &font, int displayDpiY)
{
    if (!font || font->faceName.isEmpty() || displayDpiY <= 0)
        return false;
    // A font height for a character size is negative in device pixels. At 96 dots per inch a
    // height of -16 gives -MulDiv(-16, 72, 96), which is 12 points.
    const int size = -MulDiv(font->height, 72, displayDpiY);
    // Weights from 600 up count as bold, so semibold is stored as bold and the exact weight is not
    // kept.
    const std::uint8_t style = std::uint8_t((font->weight > 599 ? TextStyle::Bold : 0) | (font->italic ? TextStyle::Italic : 0)
                                            | (font->underline ? TextStyle::Underline : 0)
                                            | (font->strikeOut ? TextStyle::StrikeOut : 0));
    return editEach(model, UndoTypeCode::TextFont, Kind::Text, None, [&](CWObj &o) {
        CGTxt &t = txt(o);
        t.setFaceName(font->faceName);
        t.fontSize = size;
        t.styleBits = style;
        return true;
    });
}

constexpr int PanelItem = 1369;

// Only a panel the printer offers on the side; the ribbon's panel command moves the
// objects between the layer lists and keeps everything else.
bool editPanel(DesignViewModel &model, int panel)
{
    if (panel != Panel::Colour && panel != Panel::Black && panel != Panel::Overlay && panel != Panel::Fluorescent)
        return false;
    if (!model.panelOffered(panel))
        return false;
    // The model's command does the whole edit, so no step is opened here. The result is true once
    // the command has been called, whether or not an object changed its panel.
    model.MoveSelectionToPanel(panel);
    return true;
}

constexpr int AlreadyBoundToTextText = 2277;
constexpr int AlreadyBoundToPictureText = 2278;

struct BindingItem {
    int item;
    Types kind;
};
// The grid items that bind a field, each with the kind of object it applies to.
constexpr BindingItem BindingItems[] = {{1379, Kind::Image}, {1397, Kind::Text}, {1345, Kind::Barcode}};

// A field serves either pictures or texts and barcodes, never both; an unknown name
// unbinds.
bool editBinding(DesignViewModel &model, Types kind, const QString &name)
{
    DesignState &state = model.state();
    // Names are compared without regard to case and the first match wins. No match gives -1, which
    // is then written to the objects as "not bound".
    const auto found = std::find_if(state.FieldList.begin(), state.FieldList.end(), [&name](const auto &f) {
        return f->name.compare(name, Qt::CaseInsensitive) == 0;
    });
    const int fieldId = found == state.FieldList.end() ? -1 : (*found)->id;
    if (fieldId >= 0) {
        const int usage = FieldList::GetFieldUsage(state, fieldId);
        // A picture may not take a field that a text or barcode uses, and the reverse. The test
        // comes before editEach, so a refused name opens no step and leaves the present binding
        // alone.
        const bool conflict = kind == Kind::Image ? (usage & (FieldUsage::Text | FieldUsage::Barcode)) != 0
                                                  : (usage & FieldUsage::Image) != 0;
        if (conflict) {
            Utils::ErrorBox(Utils::GetResString(kind == Kind::Image ? AlreadyBoundToTextText : AlreadyBoundToPictureText));
            return false;
        }
    }
    const bool changed = editEach(model, UndoTypeCode::FieldBinding, kind, None, [&](CWObj &o) {
        CGBase &e = base(o);
        if (auto *i = dynamic_cast<CGImg *>(&e))
            i->fieldId = fieldId;
        else if (auto *t = dynamic_cast<CGTxt *>(&e))
            t->fieldId = fieldId;
        else
            bar(o).fieldId = fieldId;
        // Called after the new id is stored, since the object is to update from the field it is
        // now bound to.
        e.UpdateFromField(state);
        return true;
    });
    if (changed)
        model.refreshFieldList();
    return changed;
}

} // namespace

// Returns true when the edit was carried out and false when nothing was done: another
// notification, an empty selection, an unknown item, or a value that no object took. The items
// with their own editor are tried first, then the field bindings, then the table.
bool OnGridNotify(DesignViewModel &model, const GridConstraints &pane, int code, int itemId, const QString &text,
                  int displayDpiY)
{
    const std::vector<CWObj *> selection = EditSupport::selection(model);
    if (code != ValueChanged || selection.empty())
        return false;
    if (itemId == RotationItem) {
        // The typed angle is absolute, so objects with different rotations all end up at the same
        // one. "135" gives 90, and a text that is no number gives 0.
        const int rotation = quarterRotation(PaneRows::numberOf(itemId, text).value_or(0));
        EditSupport::openStep(model, UndoTypeCode::Rotate);
        for (CWObj *obj : selection) {
            if (!obj->element())
                continue;
            EditSupport::record(model, UndoTypeCode::Rotate, obj);
            // rotate also changes a picture's fit mode and alignment and may change its frame, so
            // a picture needs further records before it is turned.
            if (dynamic_cast<CGImg *>(obj->element())) {
                for (int extra : {UndoTypeCode::ImageRotate, UndoTypeCode::ImagePosition, UndoTypeCode::ImageZoom,
                                  UndoTypeCode::ImageAlign})
                    EditSupport::record(model, extra, obj);
            }
            rotate(*obj, rotation);
            EditSupport::geometryChanged(*obj);
        }
        EditSupport::changed(model);
        return true;
    }
    if (itemId == TextItem || itemId == DataItem)
        return editContent(model, itemId, text);
    if (itemId == BarcodeTypeItem)
        return editBarcodeType(model, text);
    if (itemId == AutoEffectItem)
        return editAutoEffect(model, pane.FindConstraintData(itemId, text));
    if (itemId == FindPortraitItem)
        return editFindPortrait(model, pane.FindConstraintData(itemId, text));
    if (itemId == FontItem)
        return editFont(model, pane.fontRecord(), displayDpiY);
    if (itemId == PanelItem)
        return editPanel(model, pane.FindConstraintData(itemId, text));
    for (const BindingItem &binding : BindingItems) {
        if (binding.item == itemId)
            return editBinding(model, binding.kind, text);
    }
    const auto row = std::find_if(std::begin(Rows), std::end(Rows), [itemId](const Row &r) { return r.item == itemId; });
    // An empty text is refused here for the rows that ask for one. Without this it would count as
    // the number 0 and be written as such, for example as a barcode's size.
    if (row == std::end(Rows) || (row->needsText && text.isEmpty()))
        return false;
    // The text is read once and the same Input serves all selected objects. The writer picks what
    // it needs: the text for a colour, the number for a size, the list data for a choice.
    const Input input{text, PaneRows::numberOf(itemId, text), pane.FindConstraintData(itemId, text)};
    return editEach(model, row->undoCode, row->kinds, row->alsoCodes, [&](CWObj &o) { return row->write(o, input); });
}

} // namespace GridEdits
