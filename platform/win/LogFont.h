#pragma once

// A logical font as windows hand it around: the face, the height in display pixels
// (negative for the character height), the weight 100-900 and the style switches. The
// property grid's font items, the property pane and the design view's edits share it.

#include <QString>

struct LogFont {
    QString faceName;
    int height = 0;
    int weight = 400;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    friend bool operator==(const LogFont &, const LogFont &) = default;
};
