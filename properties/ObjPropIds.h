#pragma once

// Message, command, text and control ids of the object property dialog.

#include "platform/win/WindowMessage.h"

namespace ObjPropIds {

// Sent to the active view: wParam the address of the change mask, lParam 1 from
// Preview and 0 after OK.
constexpr UINT WM_OBJPROP_APPLY = 0xC01;
// The dialog to itself: show the page of the selected tab (the same number).
constexpr UINT WM_OBJPROP_SHOWPAGE = 0xC01;
// Posted to the active view after OK with "Set As Default": the changed primary
// object becomes the default.
constexpr int ID_SET_DEFAULT_FORMAT = 1101;

// Tab captions, indexed by page kind.
constexpr int TabTextIds[] = {2291, 2307, 2308, 2292, 2309, 2290, 2306};
// "No Color" and "More Colors..." of the colour picker: command, icon and caption.
constexpr int ID_NO_COLOR = 1068;
constexpr int ID_MORE_COLORS = 1069;

namespace Ctrl {
constexpr int Ok = 1, Cancel = 2, Preview = 1067, Tabs = 2110, SetAsDefault = 1660, ObjectFixed = 2396;
// Fill and line page.
constexpr int FillColor = 1680, TransparencyBar = 1905, Transparency = 1722, LineColor = 1692, LineStyle = 1694,
              LineWidth = 1796;
// Size page.
constexpr int Left = 1819, Top = 1820, Width = 1821, Height = 1818, Rotation = 1828, ScaleX = 1860,
              ScaleY = 1858, KeepAspect = 1673;
// Colour picker: theme cells 350 + 10 × column + row, standard cells 410-419.
constexpr int FirstThemeCell = 350, FirstStandardCell = 410;
} // namespace Ctrl

// Dialog resource ids, kept as the windows' names.
constexpr int DialogObjProp = 2153, DialogFillLine = 2162, DialogSize = 2163, DialogColorPicker = 2126;

} // namespace ObjPropIds
