#pragma once

// Message numbers of the text progress bar: the standard progress-bar messages it
// answers and its own nine. Callers on other threads send them as window messages.

#include "platform/win/WindowMessage.h"

namespace ProgressMessages {

constexpr UINT PBM_SETRANGE = WM_USER + 1;
constexpr UINT PBM_SETPOS = WM_USER + 2;
constexpr UINT PBM_DELTAPOS = WM_USER + 3;
constexpr UINT PBM_SETSTEP = WM_USER + 4;
constexpr UINT PBM_STEPIT = WM_USER + 5;
constexpr UINT PBM_SETRANGE32 = WM_USER + 6;
constexpr UINT PBM_GETRANGE = WM_USER + 7;
constexpr UINT PBM_GETPOS = WM_USER + 8;
constexpr UINT PBM_SETBARCOLOR = WM_USER + 9;
constexpr UINT PBM_SETMARQUEE = WM_USER + 10;
constexpr UINT PBM_SETBKCOLOR = 0x2001;

constexpr UINT PBX_GETBARCOLOR = 0x464;
constexpr UINT PBX_GETBKCOLOR = 0x465;
constexpr UINT PBX_SETTEXTCOLOR = 0x466;
constexpr UINT PBX_GETTEXTCOLOR = 0x467;
constexpr UINT PBX_SETTEXTBKCOLOR = 0x468;
constexpr UINT PBX_GETTEXTBKCOLOR = 0x469;
constexpr UINT PBX_SHOWPERCENT = 0x46A;
constexpr UINT PBX_ALIGNTEXT = 0x46B;
constexpr UINT PBX_SETMARQUEESIZE = 0x46C;

// Window styles the bar reads.
constexpr int PBS_VERTICAL = 0x04;
constexpr int PBS_MARQUEE = 0x08;

// A stored colour of this value stands for the system colour.
constexpr COLORREF kDefaultColour = 0xFF000000u;

} // namespace ProgressMessages
