#pragma once

// The vdq project file: the keys the project open reads, with their capacities, and
// the check that a file present at the project's path is a text the profile reader
// can take. Reading and writing go through the INI class only.

#include "foundation/Result.h"

#include <QString>

class IniFile;

// The values the project open reads, as read (defaults are the caller's).
struct ProjectFileKeys
{
    QString uid;
    QString pwd;
    QString vdzFields;
    QString tblFields;
    QString colWidths;
    QString printMarkName;
    QString printInfoName;
    QString captureName;
    QString backup;
};

namespace ProjectFile {

// Success for a missing file (the open creates it) and for a readable text file.
// A file that cannot be read, or whose bytes are not text (control characters, a
// UTF-16 body of odd length), fails: the profile reader would take it for an empty
// file and the open would write a new file over it.
Status checkReadable(const QString &path);

// Every key the open reads, each cut at its capacity.
ProjectFileKeys readKeys(const IniFile &file);

} // namespace ProjectFile
