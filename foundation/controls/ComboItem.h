#pragma once

// One item of an owner-drawn combo: a small drawing record held as the item's data.
// The line-style combo fills kind 2 records with a pen style each.

#include <QString>

struct ComboItem
{
    enum Kind { Text = 0, PenLine = 2 };
    // The system pen styles a line item may carry; the list index of a line-style item.
    enum PenStyle { Solid = 0, Dash = 1, Dot = 2, DashDot = 3, DashDotDot = 4 };

    virtual ~ComboItem() = default;

    int kind = PenLine;
    int textFormat = 0x22;    // single line, vertically centred
    bool showSelection = true; // selected items take the selection colours
    bool marked = false;
    bool forcedHighlight = false;
    QString text;
    int penStyle = Solid;
};
