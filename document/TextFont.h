#pragma once

// The font a text element draws and measures with, in card units: what the element's
// logical font says, before it becomes a QFont.

#include <QFont>
#include <QString>

struct TextFont {
    QString face;       // the stored (Windows) face name
    int height = 0;     // character height in card units
    int width = 0;      // average character width; 0 keeps the face's own
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    bool antialias = true;

    friend bool operator==(const TextFont &, const TextFont &) = default;
};

// The QFont for a text font: the family through the substitution table, the height as
// pixel size (one pixel is one card unit under the painter's transform), and a stretch
// that gives the requested average width.
QFont toQFont(const TextFont &font);
