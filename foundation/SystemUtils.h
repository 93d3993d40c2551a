#pragma once

// Small system helpers: the program folder and version record, file times, and the
// placement of the main window on its monitor.

#include "FileVersionInfo.h"

#include "platform/win/WinTypes.h"

#include <QString>

#include <cstddef>

namespace Utils {

// The program folder with a trailing '/'.
QString GetModuleFolder();
// The version record of the running program file.
FileVersionInfo GetModuleVersionInfo();
// The file's last-write time in local time, "YYYY-MM-DD hh:mm:ss", from the file
// system without opening it; empty when the path names no regular file.
QString GetFileTimeString(const QString &path);

// Gives the whole pages inside [data, data + bytes) back to the system a few MB at a time,
// their contents then reading as zero: for memory about to be freed. One free of a large
// block holds the process's memory map until every page is gone, and a thread that maps
// memory meanwhile (the window, painting) waits for it; a piece at a time, it does not.
void ReleasePagesInPieces(const void *data, std::size_t bytes);

// Fits the rectangle into the work area and centres it there; sets smallFlag to 1
// when the rectangle is narrower than 1000 or lower than 800 pixels.
void CenterRectInWorkArea(RECT &rect, const RECT &workArea, int &smallFlag);
// The same on the work area of the monitor nearest to the rectangle.
void CenterRectOnWorkArea(RECT &rect, int &smallFlag);

} // namespace Utils
