#pragma once

// The shell's fixed numbers: window messages, command ids, timers and control ids.
// Command ids double as the ids of their texts.

#include "platform/win/WindowMessage.h"

namespace ShellIds {

// Messages any window or thread sends to the main frame.
constexpr UINT UM_BEGINWAIT = 0x1637;
constexpr UINT UM_ENDWAIT = 0x1638;
constexpr UINT UM_SHOWRECORD = 0x1639; // wParam record-grid row, lParam select flag
constexpr UINT UM_FOCUSDBVIEW = 0x1640;

// Commands.
constexpr int ID_APP_ABOUT = 57664;
constexpr int ID_ICON_CREDITS = 2408;
constexpr int ID_FILE_NEW = 57600;  // Ctrl+N
constexpr int ID_FILE_OPEN = 57601; // Ctrl+O
constexpr int ID_FILE_SAVE = 57603; // Ctrl+S
constexpr int ID_FILE_PRINT = 57607; // Ctrl+P
constexpr int ID_FILE_PRINT_SETUP = 57606;
constexpr int ID_FILE_MRU_FILE1 = 57616;
constexpr int ID_APP_EXIT = 57665;
constexpr int ID_HELP_MANUAL = 1163;
constexpr int ID_SHOW_STATUSBAR = 1474;
constexpr int ID_NEXT_PANE = 57680;       // F6
constexpr int ID_PREV_PANE = 57681;       // Shift+F6
constexpr int ID_RESET_FONT_COLOUR = 1270; // the design view's reset of the font colour controls
constexpr int ID_TEMPLATE_WIZARD = 1053;
constexpr int ID_PRINT_RECORDS = 2379;

// The frame timer that opens the template wizard after start-up.
constexpr int IDT_AUTO_TEMPLATE = 8193;
constexpr int AutoTemplateDelayMs = 500;

// Status bar and its panes; the rulers.
constexpr int ID_STATUSBAR = 0xE801; // also the View tab's command that shows or hides it
constexpr int ID_PANE_MESSAGE = 0;
constexpr int ID_PANE_POSITION = 1220;
constexpr int ID_PANE_SIZE = 1221;
constexpr int ID_PANE_CURSOR = 1218;
constexpr int ID_RULER_LEFT = 1442;
constexpr int ID_RULER_TOP = 1443;
// The ribbon's zoom box and drawing-tool gallery.
constexpr int ID_ZOOM_EDIT = 1484;
constexpr int ID_TOOL_GALLERY = 1161;

// The print manager's child window id.
constexpr int ID_PRINT_MANAGER = 100;

// UI text ids.
constexpr int IDS_OPTIONS_KEY = 2319;
constexpr int IDS_OLE_FAILED = 2201;
constexpr int IDS_ABOUT_LEGAL = 2259;
constexpr int IDS_ABOUT_CAPTION = 2260;
constexpr int IDS_ABOUT_VERSION = 2261;

// Log files kept when the log is switched on at start-up.
constexpr int MaxLogFiles = 50;

} // namespace ShellIds
