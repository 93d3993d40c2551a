#pragma once

// A ribbon text as stored: either a caption alone, or "tooltip,caption,key tip".

#include <QString>

struct RibbonText
{
    QString caption;
    QString toolTip;
    QString keyTip;
    // False for a text without a comma: only the caption is set, tooltip and key tip
    // stay as they were.
    bool hasParts = false;

    static RibbonText parse(const QString &text);
};
