#pragma once

// The numbers the card model shares with every subsystem: object types, element kind
// tags, print panels and card layers, selection handle codes and hit results, the
// property mask with its groups, and the undo step codes. Nothing else defines them.

#include <array>
#include <cstddef>
#include <cstdint>

namespace ObjectType {
constexpr int Rectangle = 0;
constexpr int RoundRect = 1;
constexpr int Oval = 2;
constexpr int Line = 3;
constexpr int Image = 4;
constexpr int Text = 5;
constexpr int Barcode = 6;
constexpr int Count = 7;
constexpr bool isValid(int type) { return type >= 0 && type < Count; }
} // namespace ObjectType

// Two ASCII letters in the low 16 bits, first letter in the high byte.
namespace KindTag {
constexpr std::int32_t Base = 0x5F5F;      // "__"
constexpr std::int32_t Rectangle = 0x5245; // "RE"
constexpr std::int32_t RoundRect = 0x5252; // "RR"
constexpr std::int32_t Oval = 0x4F56;      // "OV"
constexpr std::int32_t Line = 0x4C49;      // "LI"
constexpr std::int32_t Image = 0x494D;     // "IM"
constexpr std::int32_t Text = 0x5445;      // "TE"
constexpr std::int32_t Barcode = 0x4241;   // "BA"
// Indexed by object type.
constexpr std::array<std::int32_t, ObjectType::Count> ForObjectType{Rectangle, RoundRect, Oval, Line,
                                                                    Image,     Text,      Barcode};
} // namespace KindTag

namespace CardSide {
constexpr int Count = 4; // card 1 front, card 1 back, card 2 front, card 2 back
}

// Print panel numbers; a side's panel mask is the OR of them.
namespace Panel {
constexpr int Colour = 1;
constexpr int Black = 2;
constexpr int Overlay = 4;
constexpr int Fluorescent = 8;
} // namespace Panel

namespace CardLayer {
constexpr int ColourAndBlack = 0;
constexpr int Overlay = 1;
constexpr int Fluorescent = 2;
constexpr int Count = 3;
// The layer list that holds objects of a panel.
constexpr int forPanel(int panel)
{
    return panel == Panel::Overlay ? Overlay : panel == Panel::Fluorescent ? Fluorescent : ColourAndBlack;
}
} // namespace CardLayer

// A selection handle or the element body. Edge bits combine for corners.
namespace HandleCode {
constexpr std::uint32_t None = 0;
constexpr std::uint32_t Left = 0x1;
constexpr std::uint32_t Right = 0x2;
constexpr std::uint32_t Top = 0x4;
constexpr std::uint32_t Bottom = 0x8;
constexpr std::uint32_t Centre = 0x10;
constexpr std::uint32_t Radius = 0x20;
constexpr std::uint32_t Special3 = 0x40;
constexpr std::uint32_t Special4 = 0x80;
constexpr std::uint32_t Body = 0x8000;
} // namespace HandleCode

// What an element answers to a point.
namespace HitResult {
constexpr int None = 0;
constexpr int Element = 0x8000;
constexpr int Content = 0xC000; // text, image and barcode only
} // namespace HitResult

// Which selection handles a card object's track enables, by object type.
constexpr std::array<int, ObjectType::Count> HandleFlagsForObjectType{255, 767, 255, 129, 767, 255, 255};

// One bit per property: which properties a copy or an exchange of card-object
// properties touches.
struct ObjPropMask {
    std::array<std::uint32_t, 4> words{};

    constexpr ObjPropMask() = default;
    constexpr ObjPropMask(std::uint32_t w1, std::uint32_t w2, std::uint32_t w3, std::uint32_t w4)
        : words{w1, w2, w3, w4}
    {}
    // word 0 is the first word (PropW1), 1 the second, and so on.
    constexpr bool has(int word, std::uint32_t bits) const { return (words[std::size_t(word)] & bits) != 0; }
    constexpr ObjPropMask &operator|=(const ObjPropMask &o)
    {
        for (std::size_t i = 0; i < 4; ++i)
            words[i] |= o.words[i];
        return *this;
    }
    friend constexpr ObjPropMask operator|(ObjPropMask a, const ObjPropMask &b) { return a |= b; }
    friend constexpr bool operator==(const ObjPropMask &, const ObjPropMask &) = default;

    static constexpr ObjPropMask all() { return {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF}; }
    // Every property but text and barcode data, the image file name and raw length,
    // and the picture re-processing.
    static constexpr ObjPropMask allFormatting() { return {0xFFFFFFFF, 0xFE1FFFF3, 0xFFFFFFC7, 0xFFFFFFFF}; }
};

// Word 1: the properties every element has, then the text properties.
namespace PropW1 {
constexpr std::uint32_t Side = 0x1, Panel = 0x2, Fixed = 0x4, X = 0x8, Y = 0x10, Width = 0x20, Height = 0x40,
                        Rotation = 0x80, FlipX = 0x100, FlipY = 0x200, LineStyle = 0x400, LineWidth = 0x800,
                        LineColor = 0x1000, Fill = 0x2000, FillColor = 0x4000, FillTransparency = 0x8000,
                        LaserPower = 0x10000, LaserSpeed = 0x20000, LaserAngle = 0x40000,
                        CornerRadius = 0x80000, FontSize = 0x100000, Bold = 0x200000, Italic = 0x400000,
                        Underline = 0x800000, StrikeOut = 0x1000000, TextColor = 0x2000000,
                        FaceName = 0x4000000, MarginLeft = 0x8000000, MarginTop = 0x10000000,
                        MarginRight = 0x20000000, MarginBottom = 0x40000000, TextHAlign = 0x80000000;
}
// Word 2: the last text properties, the image properties and the first barcode ones.
namespace PropW2 {
constexpr std::uint32_t TextVAlign = 0x1, TextOptions = 0x2, TextLength = 0x4, TextData = 0x8,
                        PixelWidth = 0x10, PixelHeight = 0x20, ScaleX = 0x40, ScaleY = 0x80,
                        Contrast = 0x100, Brightness = 0x200, Grey = 0x400, FindPortrait = 0x800,
                        AutoEffect = 0x1000, ReservedA = 0x2000, ReservedB = 0x4000, Opacity = 0x8000,
                        ImageHAlign = 0x10000, ImageVAlign = 0x20000, ZoomMethod = 0x40000,
                        OffsetX = 0x80000, OffsetY = 0x100000, FileNameLength = 0x200000,
                        FileName = 0x400000, RawLength = 0x800000, Reprocess = 0x1000000,
                        BarcodeType = 0x4000000, BarcodeSize = 0x8000000, BarColor = 0x10000000,
                        ShowText = 0x20000000, FitToFrame = 0x40000000, ListOption1 = 0x80000000;
// Any of the picture file bits: an exchange loads the picture again.
constexpr std::uint32_t FileBits = 0x1E00000;
} // namespace PropW2
// Word 3: the last barcode properties and the bound field.
namespace PropW3 {
constexpr std::uint32_t ListOption2 = 0x1, Option1 = 0x2, Option2 = 0x4, DataLength = 0x8, Data = 0x10,
                        PostalCode = 0x20, BoundField = 0x40;
}

// Compact group flags callers pass instead of a full mask.
namespace ObjPropGroup {
constexpr std::uint32_t SidePanel = 0x1, Geometry = 0x2, Line = 0x4, Fill = 0x8, CornerRadius = 0x10,
                        TextPart = 0x20, ImagePart = 0x40, BarcodePart = 0x80, BoundField = 0x100,
                        Laser = 0x200, AllFormatting = 0xFFF;

struct GroupBits {
    std::uint32_t group;
    ObjPropMask mask;
};
constexpr std::array<GroupBits, 10> Table{{
    {SidePanel, {0x3, 0, 0, 0}},
    {Geometry, {0x3F8, 0, 0, 0}},
    {Line, {0x1C00, 0, 0, 0}},
    {Fill, {0xE000, 0, 0, 0}},
    {CornerRadius, {0x80000, 0, 0, 0}},
    {TextPart, {0xFFF00000, 0xF, 0, 0}},
    {ImagePart, {0x80080, 0x1FFFFF0, 0, 0}},
    {BarcodePart, {0, 0xFE000000, 0x3F, 0}},
    {BoundField, {0, 0, 0x40, 0}},
    {Laser, {0x70000, 0, 0, 0}},
}};

// Exactly 0xFFF means all formatting; otherwise the groups' bits OR-ed together.
constexpr ObjPropMask toMask(std::uint32_t groups)
{
    if (groups == AllFormatting)
        return ObjPropMask::allFormatting();
    ObjPropMask mask;
    for (const GroupBits &g : Table) {
        if (groups & g.group)
            mask |= g.mask;
    }
    return mask;
}
} // namespace ObjPropGroup

// The kind of an undo step. Names follow what records the step.
namespace UndoTypeCode {
enum : int {
    Create = 1,             // new object, paste, duplicate: undo marks them deleted
    Delete = 2,             // cut, delete: undo brings them back
    Move = 3,
    Resize = 4,
    Rotate = 5,
    CornerRadius = 6,
    PropertyDialog = 7,
    LineFill8 = 8,          // line and fill formatting commands
    LineFill9 = 9,
    LineFill10 = 10,
    LineFill11 = 11,
    FieldBinding = 12,
    FieldManager = 13,
    GridFormat14 = 14,      // property grid formatting
    GridFormat15 = 15,
    GridFormat16 = 16,
    LayerOrder = 17,
    PanelMove = 18,
    GridPanel = 19,
    Unused20 = 20,
    Unused21 = 21,
    BackgroundColor = 22,
    BackgroundImageAdd = 23,
    BackgroundImageRemove = 24,
    ImageContrast = 25,
    ImageBrightness = 26,
    ImageGrey = 27,
    ImageAutoEffect = 28,
    ImageAlign = 29,
    ImageScale = 30,
    ImagePosition = 31,
    ImagePortrait = 32,
    ImageZoom = 33,
    ImageFlip = 34,
    ImageRotate = 35,
    ImageNewPicture = 36,
    ImageOpacity = 37,
    Font38 = 38,            // text and barcode font commands
    Font39 = 39,
    TextStyle = 40,
    TextFont = 41,
    TextMargins = 42,
    TextOptions = 43,
    Color = 44,             // text colour or bar colour
    TextAlign = 45,
    TextContent = 46,
    BarcodeFormat47 = 47,
    BarcodeFormat48 = 48,
    BarcodeListOption = 49,
    BarcodeFlags = 50,
    BarcodeColor = 51,
    BarcodeContent = 52,
    BarcodePostalCode = 53,
    First = Create,
    Last = BarcodePostalCode,
};

// What recording an object into a step keeps of it.
enum class Copy { None, Full, Format };

// One row: the copy made the first time an object is recorded, the mask bits the
// record adds (or sets), and the object types the bits apply to (bit 1 << type; 0 for
// every type). Codes 7, 12 and 36 have further per-type rules the recorder applies.
struct Row {
    int code;
    Copy copy;
    ObjPropMask mask;
    std::uint32_t types;
    bool setsMask;
};

namespace Types {
constexpr std::uint32_t Any = 0;
constexpr std::uint32_t RoundRectImage = (1u << ObjectType::RoundRect) | (1u << ObjectType::Image);
constexpr std::uint32_t Image = 1u << ObjectType::Image;
constexpr std::uint32_t Text = 1u << ObjectType::Text;
constexpr std::uint32_t Barcode = 1u << ObjectType::Barcode;
constexpr std::uint32_t TextBarcode = Text | Barcode;
constexpr std::uint32_t Bound = Image | Text | Barcode;
} // namespace Types

constexpr ObjPropMask LineFillMask{0x7FFFB, 0, 0, 0};
constexpr ObjPropMask GeometryMask{0x3F8, 0, 0, 0};

constexpr std::array<Row, 53> Table{{
    {Create, Copy::Full, {}, Types::Any, false},
    {Delete, Copy::Full, {}, Types::Any, false},
    {Move, Copy::Format, GeometryMask, Types::Any, false},
    {Resize, Copy::Format, GeometryMask, Types::Any, false},
    {Rotate, Copy::Format, GeometryMask, Types::Any, false},
    {CornerRadius, Copy::Format, {0x80000, 0, 0, 0}, Types::RoundRectImage, false},
    {PropertyDialog, Copy::Format, {0xFFFFFFFF, 0xFE1FFFCF, 0xFFFFFFFF, 0xFFFFFFFF}, Types::Any, true},
    {LineFill8, Copy::Format, LineFillMask, Types::Any, false},
    {LineFill9, Copy::Format, LineFillMask, Types::Any, false},
    {LineFill10, Copy::Format, LineFillMask, Types::Any, false},
    {LineFill11, Copy::Format, LineFillMask, Types::Any, false},
    {FieldBinding, Copy::Full, {0, 0x1E0000C, 0x78, 0}, Types::Bound, true},
    {FieldManager, Copy::Full, {0, 0x1E0000C, 0x78, 0}, Types::Bound, true},
    {GridFormat14, Copy::Format, LineFillMask, Types::Any, false},
    {GridFormat15, Copy::Format, LineFillMask, Types::Any, false},
    {GridFormat16, Copy::Format, LineFillMask, Types::Any, false},
    {LayerOrder, Copy::None, {}, Types::Any, false},
    {PanelMove, Copy::Format, {0x3, 0, 0, 0}, Types::Any, false},
    {GridPanel, Copy::Format, {0x3, 0, 0, 0}, Types::Any, false},
    {Unused20, Copy::None, {}, Types::Any, false},
    {Unused21, Copy::None, {}, Types::Any, false},
    {BackgroundColor, Copy::None, {}, Types::Any, false},
    {BackgroundImageAdd, Copy::Full, {}, Types::Any, false},
    {BackgroundImageRemove, Copy::Full, {}, Types::Any, false},
    {ImageContrast, Copy::Format, {0, 0x300, 0, 0}, Types::Image, false},
    {ImageBrightness, Copy::Format, {0, 0x300, 0, 0}, Types::Image, false},
    {ImageGrey, Copy::Format, {0, 0x400, 0, 0}, Types::Image, false},
    {ImageAutoEffect, Copy::Format, {0, 0x1000, 0, 0}, Types::Image, false},
    {ImageAlign, Copy::Format, {0, 0x30000, 0, 0}, Types::Image, false},
    {ImageScale, Copy::Format, {0, 0xC0, 0, 0}, Types::Image, false},
    {ImagePosition, Copy::Format, {0, 0x1B0000, 0, 0}, Types::Image, false},
    {ImagePortrait, Copy::Format, {0, 0x800, 0, 0}, Types::Image, false},
    {ImageZoom, Copy::Format, {0, 0x1C00C0, 0, 0}, Types::Image, false},
    {ImageFlip, Copy::Format, {0x300, 0, 0, 0}, Types::Image, false},
    {ImageRotate, Copy::Format, {0x80, 0, 0, 0}, Types::Image, false},
    {ImageNewPicture, Copy::Format, {0, 0x1800000, 0, 0}, Types::Image, false},
    {ImageOpacity, Copy::Format, {0, 0x8000, 0, 0}, Types::Image, false},
    {Font38, Copy::Format, {0x4100000, 0x8000000, 0, 0}, Types::TextBarcode, false},
    {Font39, Copy::Format, {0x4100000, 0x8000000, 0, 0}, Types::TextBarcode, false},
    {TextStyle, Copy::Format, {0x1E00000, 0, 0, 0}, Types::Text, false},
    {TextFont, Copy::Format, {0x5F00000, 0, 0, 0}, Types::Text, false},
    {TextMargins, Copy::Format, {0x78000000, 0, 0, 0}, Types::Text, false},
    {TextOptions, Copy::Format, {0, 0x2, 0, 0}, Types::Text, false},
    {Color, Copy::Format, {0x2000000, 0x10000000, 0, 0}, Types::TextBarcode, false},
    {TextAlign, Copy::Format, {0x80000000, 0x1, 0, 0}, Types::Text, false},
    {TextContent, Copy::Full, {0, 0xC, 0, 0}, Types::Text, false},
    {BarcodeFormat47, Copy::Format, {0, 0x1C000000, 0, 0}, Types::Barcode, false},
    {BarcodeFormat48, Copy::Format, {0, 0x1C000000, 0, 0}, Types::Barcode, false},
    {BarcodeListOption, Copy::Format, {0, 0x80000000, 0x2, 0}, Types::Barcode, false},
    {BarcodeFlags, Copy::Format, {0, 0x60000000, 0, 0}, Types::Barcode, false},
    {BarcodeColor, Copy::Format, {0, 0x10000000, 0, 0}, Types::Barcode, false},
    {BarcodeContent, Copy::Full, {0x3F8, 0, 0x38, 0}, Types::Barcode, false},
    {BarcodePostalCode, Copy::Full, {0, 0, 0x20, 0}, Types::Barcode, false},
}};

constexpr bool isValid(int code) { return code >= First && code <= Last; }
// The row of a valid code.
constexpr const Row &row(int code) { return Table[std::size_t(code - First)]; }
} // namespace UndoTypeCode
