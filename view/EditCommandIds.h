#pragma once

// The ids of the design view's edit, arrange and format commands (they double as text
// ids), and of the ribbon controls whose enable state the view decides.

namespace EditCommandIds {
// Edit, clipboard, order, group, undo.
inline constexpr int SelectAll = 57642, Copy = 57634, Cut = 57635, Delete = 1086, Paste = 57637,
                     PasteAtPoint = 1099;
inline constexpr int ToBack = 1015, Backward = 1014, Forward = 1016, ToFront = 1017;
inline constexpr int Group = 2436, Ungroup = 2437, Undo = 57643, Redo = 57644;
// Ribbon controls that only need a selection.
inline constexpr int RibbonArrange = 1019, RibbonRotate = 1671;
// The Arrange and font size unit drop-downs: always open, their items decide for
// themselves.
inline constexpr int ArrangePopup = 2387, FontUnitPopup = 2370;

// Arrange.
inline constexpr int AlignLeft = 1027, AlignRight = 1029, AlignTop = 1030, AlignBottom = 1025;
inline constexpr int CenterHorizontal = 1012, CenterVertical = 1013;
inline constexpr int DistributeHorizontal = 1021, DistributeVertical = 1023;
inline constexpr int SameWidth = 1024, SameHeight = 1020, SameSize = 1022;
inline constexpr int Rotate90 = 1283, Rotate270 = 1282, Rotate180 = 1281;
inline constexpr int FlipHorizontal = 1286, FlipVertical = 1288;

// Line and fill.
inline constexpr int LineColorGallery = 1261, LineColor = 1260, LineColorDialog = 1263, NoLine = 1262,
                     LineStyleGallery = 1264, LineWidthGallery = 1265;
inline constexpr int FillColorGallery = 1253, FillColor = 1254, FillColorDialog = 1256, NoFill = 1255;
inline constexpr int RibbonLineFill = 1018;
// Text.
inline constexpr int FontColor = 1279, FontColorDialog = 1273, FontColorReset = 1270;
inline constexpr int FontFace = 1271, FontSize = 1274;
inline constexpr int Bold = 1276, Italic = 1277, Underline = 1278;
inline constexpr int AlignTextLeft = 1002, AlignTextRight = 1003, AlignTextCenter = 1004, AlignTextSpread = 1008,
                     VAlignTop = 1005, VAlignMiddle = 1006, VAlignBottom = 1007, AlignNoChange = 1009,
                     AlignFree = 1010;
inline constexpr int FontUnitPixel = 2368, FontUnitPoint = 2369;
inline constexpr int SetDefaultFormat = 1101;
} // namespace EditCommandIds
