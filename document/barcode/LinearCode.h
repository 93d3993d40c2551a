#pragma once

// A linear symbol as its encoder leaves it: the symbol characters as element widths,
// the values they carry and the human-readable text, before any geometry.

#include <QByteArray>
#include <QString>
#include <QVector>

enum class LinearFamily {
    Code39,   // narrow/wide, one narrow gap between characters
    Ean8,     // modules, guards run the full height
    Ean13,
    Itf,      // narrow/wide, digit pairs interleaved
    Code128,  // modules (Code 128 sets A, B, C and EAN-128)
    Codabar,  // narrow/wide, every character the same pitch, one gap between characters
};

struct LinearChar
{
    // Element widths bar/space alternating, as digits: '1' narrow, '2' wide for the
    // narrow/wide families; module counts for the modular ones.
    QByteArray widths;
    bool firstIsBar = true;
    // Guard patterns of EAN symbols keep their full height beside the text band.
    bool fullHeight = false;
    // Code 128: the symbol value; -1 elsewhere.
    int value = -1;
};

// Where a human-readable character sits: under symbol character `symbolChar`, starting
// `offset` of that character's width in and `span` of it wide (EAN-13's first digit
// sits left of the start guard: a negative offset).
struct TextCell
{
    int symbolChar = 0;
    double offset = 0;
    double span = 1;
};

struct LinearCode
{
    LinearFamily family = LinearFamily::Code39;
    QVector<LinearChar> chars;
    QString text;
    // One cell per text character, unless one of the flags below says otherwise.
    QVector<TextCell> cells;
    // Code 39 full ASCII: text character i over symbol character i, the whole text
    // moved so that it is centred under the bars.
    bool centreText = false;
    // EAN-128: the text as typed, spread evenly over the data characters.
    bool spreadText = false;

    bool isEmpty() const { return chars.isEmpty(); }
    // The bar/space sequence as modules (1 bar, 0 space), wide elements two modules
    // wide; narrow/wide gaps included. What a scanner decodes.
    QByteArray modules() const;
    QVector<int> values() const;
};
