#pragma once

// Fixed ids of the program's ribbon, panes and views. Tabs, groups and controls use
// their text id as id.

namespace RibbonIds {

// Tabs, in creation order.
constexpr int HomeTab = 2341;
constexpr int InsertTab = 2335;
constexpr int EditTab = 2336;
constexpr int ViewTab = 2358;
constexpr int ToolsTab = 2346;
constexpr int DatabaseTab = 2356;
constexpr int PrintTab = 2321; // the frame's database tab
constexpr int HelpTab = 2340;

constexpr int SystemButtonText = 2338;
constexpr int SystemButtonIcon = 1001;

// The font option popup takes its text by the design's font size unit.
constexpr int FontOptionPopup = 2370;
constexpr int FontUnitText96 = 2368;
constexpr int FontUnitTextOther = 2369;

constexpr int FontFaceCombo = 1271;
constexpr int FontSizeCombo = 1274;
constexpr int FontColourPopup = 1279;
constexpr int AlignPopup = 2387;
constexpr int FillColourPopup = 1254;
constexpr int LinePopup = 1260;
constexpr int DrawingToolGallery = 1161;
constexpr int DrawingToolStrip = 2243;
constexpr int LanguagePopup = 1315;
constexpr int RecordFindEdit = 1484;

// Panel terms: text A and text B, swapped in four controls by the card's ribbon type.
constexpr int PanelTermA = 2317;
constexpr int PanelTermB = 2320;
constexpr int PanelTermRibbonType = 9;

// Docking panes.
constexpr int PropertiesPane = 1280;
constexpr int PreviewFieldsPane = 300;

// Views: the visible one takes the frame's first pane id.
constexpr int FirstPaneId = 0xE900;
constexpr int HiddenPaneId = 59903; // 0xE9FF
constexpr int DatabaseViewId = 0xE901;

// Workspaces.
constexpr int DatabaseWorkspace = 1;
constexpr int DesignWorkspace = 2;

} // namespace RibbonIds
