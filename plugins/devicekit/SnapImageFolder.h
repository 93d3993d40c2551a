#pragma once

// The "SnapImg" folder a capture plug-in writes its picture into: made when the library
// loads, inside a folder of the system temporary folder that only this user can enter
// (never a fixed shared name another user could prepare). remove() takes both away
// only when they are empty, so a picture handed back stays until the host copied it.

#include <QString>

class SnapImageFolder
{
public:
    SnapImageFolder();
    // With a trailing '/'; empty when the folder could not be made.
    QString path() const { return m_path; }
    // Removes the folder when empty and forgets it.
    void remove();

private:
    QString m_parent;
    QString m_path;
};
