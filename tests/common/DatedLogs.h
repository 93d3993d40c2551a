#pragma once

// The program log and the print log are named by the day or month they are written in.
// A test reads every such file of its folder, so a run that crosses midnight (or the
// month's end) finds what it wrote in whichever file it went.

#include <QString>

// The text of a UTF-16 log file after its byte order mark; empty when it cannot be read.
QString utf16LogText(const QString &path);
// Every daily program log (vantaproc_*.log) of the folder, oldest first.
QString programLogText(const QString &folder);
// Every monthly print log (PrintLog/Print-*.log) of the project folder, oldest first.
QString printLogText(const QString &projectFolder);
