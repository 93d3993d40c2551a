#pragma once

// Command icons by id, in a small (16) and a large (32) size. Icons come one by one or
// as strips: one picture of square icons side by side, cut in the order of the ids
// given. A strip too short for its ids leaves the remaining ids without an icon.

#include <QIcon>
#include <QImage>
#include <QList>
#include <QPixmap>

#include <map>

class RibbonIconSet
{
public:
    // The pixmap counts for the size it covers in device-independent pixels.
    void add(int id, const QPixmap &pixmap);
    // Returns how many ids got an icon.
    int addStrip(const QImage &strip, int size, const QList<int> &ids);

    bool contains(int id) const;
    // Both sizes where known; an empty icon for an unknown id.
    QIcon icon(int id) const;
    // The pixmap of the size asked; the other size scaled when only that one is known.
    QPixmap pixmap(int id, int size) const;

private:
    std::map<int, std::map<int, QPixmap>> m_pixmaps; // id -> size -> pixmap
};
