/*
 * Supplies a table of random changes to card objects, for tests that walk back and forth through
 * undo and redo. A caller picks a row whose types mask holds the object's type, saves an undo step
 * under the row's code, then runs apply with its own random generator. The step has to be saved
 * first, because apply overwrites the old values at once. The changes cast the element without a
 * check, so the mask is what keeps those casts valid. The table is built once and is constant
 * afterwards.
 */
#pragma once

// The edits a random editing session makes: for each, the undo step the view records
// and the change that follows, touching only what that step exchanges.

#include "document/CGBar.h"
#include "document/CGImg.h"
#include "document/CGRRect.h"
#include "document/CGTxt.h"
#include "document/CWObj.h"
#include "document/ModelCodes.h"

#include <functional>
#include <random>
#include <vector>

// Unchecked cast of the object's element, which must exist and be an E or derive from it; a wrong
// kind is undefined behaviour, not a null result. The corner radius row reaches images through
// CGRRect, so it relies on CGImg deriving from that class.
template<typename E>
E &as(CWObj *obj)
{
    return static_cast<E &>(*obj->element());
}

// Turns an object type into a mask bit: type 0 gives 0x01, type 6 gives 0x40. The shift is defined
// for types 0 to 31.
constexpr unsigned bit(int type)
{
    return 1u << type;
}
// Bits 0 to 6. An object type numbered 7 would need its bit added here before the AnyType rows
// applied to it.
constexpr unsigned AnyType = 0x7F;
constexpr unsigned Shapes = bit(ObjectType::Rectangle) | bit(ObjectType::RoundRect) | bit(ObjectType::Oval) | bit(ObjectType::Line);

// One edit of the view, the property dialog or grid: the step's code, the kinds it
// applies to, and what it changes (only what the step records).
struct Edit {
    // Also the key for editNamed, so names must differ: of two equal ones, the second could not be
    // reached.
    const char *name;
    int code;
    unsigned types;
    // Runs after the step has been saved under code. A change outside what that code records would
    // survive the undo.
    std::function<void(CWObj *, std::mt19937 &)> apply;
};

// Both ends are included, so between(rng, 0, 3) can give 0, 1, 2 or 3; low must not exceed high.
// The distribution is made anew for each draw, which leaves the generator as the sole state.
inline int between(std::mt19937 &rng, int low, int high)
{
    return std::uniform_int_distribution<int>(low, high)(rng);
}

inline const std::vector<Edit> &edits()
{
    // Built at the first call and shared from then on, so references to rows stay valid until the
    // program ends. The rotate row keeps images out because they have a row that goes through
    // SetRotation; both turn 270 into 0 by the remainder.
    static const std::vector<Edit> table{
        {"move", UndoTypeCode::Move, AnyType, [](CWObj *o, std::mt19937 &r) {
             // Both draws can come out 0, so a move may leave the object where it was.
             o->element()->x += between(r, -40, 40);
             o->element()->y += between(r, -40, 40);
         }},
        {"resize", UndoTypeCode::Resize, AnyType, [](CWObj *o, std::mt19937 &r) {
             const CGBase &e = *o->element();
             // SetBounds is given edges, not sizes: the top left corner goes back unchanged, and
             // the right and bottom edges are set 40 to 400 and 30 to 300 units from it.
             o->element()->SetBounds(e.x, e.y, e.x + between(r, 40, 400), e.y + between(r, 30, 300), true);
         }},
        {"rotate", UndoTypeCode::Rotate, AnyType & ~bit(ObjectType::Image),
         [](CWObj *o, std::mt19937 &) { o->element()->rotation = (o->element()->rotation + 90) % 360; }},
        {"corner radius", UndoTypeCode::CornerRadius, bit(ObjectType::RoundRect) | bit(ObjectType::Image),
         [](CWObj *o, std::mt19937 &r) { as<CGRRect>(o).radius = between(r, 0, 60); }},
        {"property dialog", UndoTypeCode::PropertyDialog, AnyType, [](CWObj *o, std::mt19937 &r) {
             CGBase &e = *o->element();
             e.lineColor = COLORREF(between(r, 0, 0xFFFFFF));
             if (auto *t = dynamic_cast<CGTxt *>(&e)) {
                 t->fontSize = between(r, 6, 40);
                 t->text = QStringLiteral("dialog %1").arg(between(r, 0, 999));
             } else if (auto *b = dynamic_cast<CGBar *>(&e)) {
                 b->data = QStringLiteral("DLG%1").arg(between(r, 0, 999));
                 b->barColor = COLORREF(between(r, 0, 0xFFFFFF));
             } else if (auto *i = dynamic_cast<CGImg *>(&e)) {
                 // Brightness is the first argument in spite of the method's name; handing back
                 // the present value leaves contrast as the one that changes.
                 i->SetContrastBrightness(i->brightness, between(r, -50, 50), true);
             } else {
                 e.fillColor = COLORREF(between(r, 0, 0xFFFFFF));
             }
         }},
        {"outline", UndoTypeCode::LineFill8, AnyType, [](CWObj *o, std::mt19937 &r) {
             CGBase &e = *o->element();
             e.lineWidth = std::uint16_t(between(r, 1, 9));
             // A first draw of 0 picks None; otherwise a second draw picks 0 to 4. The row takes
             // one number more or less from the generator accordingly, and later draws of the
             // session shift with it.
             e.lineStyle = std::uint16_t(between(r, 0, 3) == 0 ? LineStyle::None : between(r, 0, 4));
             e.lineColor = COLORREF(between(r, 0, 0xFFFFFF));
         }},
        {"fill", UndoTypeCode::LineFill11, AnyType, [](CWObj *o, std::mt19937 &r) {
             o->element()->fill = !o->element()->fill;
             o->element()->fillColor = COLORREF(between(r, 0, 0xFFFFFF));
         }},
        {"line colour", UndoTypeCode::LineFill9, AnyType,
         [](CWObj *o, std::mt19937 &r) { o->element()->lineColor = COLORREF(between(r, 0, 0xFFFFFF)); }},
        {"fill transparency", UndoTypeCode::LineFill10, AnyType,
         [](CWObj *o, std::mt19937 &r) { o->element()->fillTransparency = std::uint8_t(between(r, 0, 100)); }},
        {"grid line width", UndoTypeCode::GridFormat14, AnyType,
         [](CWObj *o, std::mt19937 &r) { o->element()->lineWidth = std::uint16_t(between(r, 1, 12)); }},
        {"grid laser", UndoTypeCode::GridFormat15, AnyType,
         [](CWObj *o, std::mt19937 &r) { o->element()->laserPower = between(r, 0, 100); }},
        {"grid fill colour", UndoTypeCode::GridFormat16, AnyType,
         [](CWObj *o, std::mt19937 &r) { o->element()->fillColor = COLORREF(between(r, 0, 0xFFFFFF)); }},
        // The grid's panel row stays within the colour layer: only the panel commands
        // move objects between layers.
        {"grid panel", UndoTypeCode::GridPanel, Shapes, [](CWObj *o, std::mt19937 &) {
             CGBase &e = *o->element();
             // Setting the panel moves nothing between the layer lists, so an Overlay shape is
             // left untouched here; otherwise its panel and its list would disagree.
             if (CardLayer::forPanel(e.panel) == CardLayer::ColourAndBlack)
                 e.panel = std::uint8_t(e.panel == Panel::Colour ? Panel::Black : Panel::Colour);
         }},
        {"nothing recorded by anybody", UndoTypeCode::Unused20, AnyType, [](CWObj *, std::mt19937 &) {}},
        {"image contrast", UndoTypeCode::ImageContrast, bit(ObjectType::Image),
         [](CWObj *o, std::mt19937 &r) { as<CGImg>(o).SetContrastBrightness(as<CGImg>(o).brightness, between(r, -60, 60), true); }},
        {"image brightness", UndoTypeCode::ImageBrightness, bit(ObjectType::Image),
         [](CWObj *o, std::mt19937 &r) { as<CGImg>(o).SetContrastBrightness(between(r, -60, 60), as<CGImg>(o).contrast, true); }},
        {"image grey", UndoTypeCode::ImageGrey, bit(ObjectType::Image),
         [](CWObj *o, std::mt19937 &) { as<CGImg>(o).SetColorEffect(as<CGImg>(o).grey ? 0 : 1, true); }},
        {"image alignment", UndoTypeCode::ImageAlign, bit(ObjectType::Image),
         [](CWObj *o, std::mt19937 &r) { as<CGImg>(o).alignment = std::uint16_t(0x11 * between(r, 1, 3)); }},
        {"image zoom", UndoTypeCode::ImageZoom, bit(ObjectType::Image), [](CWObj *o, std::mt19937 &r) {
             // One draw serves both axes, while the image scale row draws one for each.
             const int scale = between(r, 2000, 30000);
             as<CGImg>(o).SetZoom(ZoomMethod::User, scale, scale, true);
         }},
        {"image automatic correction", UndoTypeCode::ImageAutoEffect, bit(ObjectType::Image),
         [](CWObj *o, std::mt19937 &) { as<CGImg>(o).SetAutoEffect(as<CGImg>(o).autoEffect ? 0 : 1, true); }},
        {"image scale", UndoTypeCode::ImageScale, bit(ObjectType::Image), [](CWObj *o, std::mt19937 &r) {
             // The scale rows are the operator's only under the user zoom.
             CGImg &i = as<CGImg>(o);
             // Under another zoom method nothing is changed and no number is drawn.
             if (i.zoomMethod == ZoomMethod::User)
                 i.SetZoom(ZoomMethod::User, between(r, 3000, 20000), between(r, 3000, 20000), true);
         }},
        {"image picture drag", UndoTypeCode::ImagePosition, bit(ObjectType::Image),
         [](CWObj *o, std::mt19937 &r) { as<CGImg>(o).MovePictureBy(between(r, -30, 30), between(r, -30, 30)); }},
        {"image portrait", UndoTypeCode::ImagePortrait, bit(ObjectType::Image),
         [](CWObj *o, std::mt19937 &) { as<CGImg>(o).SetFindPortrait(as<CGImg>(o).findPortrait ? 0 : 1, true); }},
        {"image flip", UndoTypeCode::ImageFlip, bit(ObjectType::Image), [](CWObj *o, std::mt19937 &) {
             CGImg &i = as<CGImg>(o);
             i.SetMirrorX(i.flipX ? 0 : 1);
             // SetMirrorX is called without the trailing true that the other image setters get, so
             // the picture is processed by a call of its own.
             i.ProcessImage();
         }},
        {"image rotation", UndoTypeCode::ImageRotate, bit(ObjectType::Image),
         [](CWObj *o, std::mt19937 &) { as<CGImg>(o).SetRotation((as<CGImg>(o).rotation + 90) % 360, true); }},
        {"image opacity", UndoTypeCode::ImageOpacity, bit(ObjectType::Image),
         [](CWObj *o, std::mt19937 &r) { as<CGImg>(o).SetImageProperty(ImagePropType::Opacity, between(r, 10, 100), 0, 0, true); }},
        {"font size", UndoTypeCode::Font38, bit(ObjectType::Text) | bit(ObjectType::Barcode), [](CWObj *o, std::mt19937 &r) {
             if (auto *t = dynamic_cast<CGTxt *>(o->element()))
                 t->fontSize = between(r, 6, 40);
             else
                 as<CGBar>(o).size = between(r, 6, 30);
         }},
        {"barcode size", UndoTypeCode::Font39, bit(ObjectType::Barcode),
         [](CWObj *o, std::mt19937 &r) { as<CGBar>(o).size = between(r, 6, 30); }},
        {"text face", UndoTypeCode::TextFont, bit(ObjectType::Text), [](CWObj *o, std::mt19937 &r) {
             as<CGTxt>(o).setFaceName(between(r, 0, 1) ? QStringLiteral("Courier New") : QStringLiteral("Arial"));
         }},
        {"text style", UndoTypeCode::TextStyle, bit(ObjectType::Text),
         [](CWObj *o, std::mt19937 &r) { as<CGTxt>(o).styleBits = std::uint8_t(between(r, 0, 15)); }},
        {"text margins", UndoTypeCode::TextMargins, bit(ObjectType::Text),
         [](CWObj *o, std::mt19937 &r) { as<CGTxt>(o).marginLeft = std::uint16_t(between(r, 0, 30)); }},
        {"text options", UndoTypeCode::TextOptions, bit(ObjectType::Text),
         [](CWObj *o, std::mt19937 &r) { as<CGTxt>(o).textOptions = std::uint32_t(between(r, 0, 5)); }},
        {"colour", UndoTypeCode::Color, bit(ObjectType::Text) | bit(ObjectType::Barcode), [](CWObj *o, std::mt19937 &r) {
             if (auto *t = dynamic_cast<CGTxt *>(o->element()))
                 t->textColor = COLORREF(between(r, 0, 0xFFFFFF));
             else
                 as<CGBar>(o).barColor = COLORREF(between(r, 0, 0xFFFFFF));
         }},
        {"text alignment", UndoTypeCode::TextAlign, bit(ObjectType::Text),
         [](CWObj *o, std::mt19937 &r) { as<CGTxt>(o).alignment = std::uint8_t(0x11 * between(r, 1, 3)); }},
        {"text content", UndoTypeCode::TextContent, bit(ObjectType::Text),
         [](CWObj *o, std::mt19937 &r) { as<CGTxt>(o).text = QStringLiteral("typed %1").arg(between(r, 0, 999)); }},
        {"barcode type", UndoTypeCode::BarcodeFormat47, bit(ObjectType::Barcode), [](CWObj *o, std::mt19937 &r) {
             // Each literal is filled up to eight bytes with zeros, since fromBytes gets a bare
             // pointer and no length: QR needs six, EAN13 three, Codabar one.
             static const char *tags[] = {"QR\0\0\0\0\0\0", "EAN13\0\0\0", "Codabar\0"};
             as<CGBar>(o).typeTag = BarcodeTag::fromBytes(tags[between(r, 0, 2)]);
         }},
        {"barcode symbol size", UndoTypeCode::BarcodeFormat48, bit(ObjectType::Barcode),
         [](CWObj *o, std::mt19937 &r) { as<CGBar>(o).size = between(r, 2, 20); }},
        {"barcode list option", UndoTypeCode::BarcodeListOption, bit(ObjectType::Barcode), [](CWObj *o, std::mt19937 &r) {
             CGBar &b = as<CGBar>(o);
             b.option1 = std::int16_t(between(r, -1, 9));
             // The old option is cleared before the new one goes in at bit 24, or the two would
             // mix: 1 over an old 2 would read as 3. A draw of 3 gives 0x03000000.
             b.flags = (b.flags & ~BarcodeFlag::ListOption1) | (std::uint32_t(between(r, 0, 4)) << 24);
         }},
        {"bar colour", UndoTypeCode::BarcodeColor, bit(ObjectType::Barcode),
         [](CWObj *o, std::mt19937 &r) { as<CGBar>(o).barColor = COLORREF(between(r, 0, 0xFFFFFF)); }},
        {"barcode flags", UndoTypeCode::BarcodeFlags, bit(ObjectType::Barcode),
         [](CWObj *o, std::mt19937 &) { as<CGBar>(o).flags ^= BarcodeFlag::ShowText | BarcodeFlag::FitToFrame; }},
        {"barcode content", UndoTypeCode::BarcodeContent, bit(ObjectType::Barcode), [](CWObj *o, std::mt19937 &r) {
             as<CGBar>(o).data = QStringLiteral("PART{%1}").arg(between(r, 0, 999));
             // Changed along with the data because the content step exchanges the frame too.
             as<CGBar>(o).width = between(r, 100, 600);
         }},
        {"postal code", UndoTypeCode::BarcodePostalCode, bit(ObjectType::Barcode),
         [](CWObj *o, std::mt19937 &r) { as<CGBar>(o).setPostalCode(QString::number(between(r, 10000, 99999))); }},
    };
    return table;
}

// Exact, case-sensitive search in table order. A name that is not in the table gives the first
// row, move, rather than a failure.
inline const Edit &editNamed(const char *name)
{
    for (const Edit &e : edits()) {
        if (qstrcmp(e.name, name) == 0)
            return e;
    }
    return edits().front();
}
