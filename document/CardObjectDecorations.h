#pragma once

// The on-screen decorations of a card object, never printed: the placeholder caption
// of an empty image, text or barcode, the name of its bound field, and the dotted
// frame of an image or of a text or barcode without outline and fill.

#include <QString>

#include <array>

class CWObj;
class DesignState;
class QPainter;

class CardObjectDecorations
{
public:
    // Indexed by object type; empty for the shapes.
    static const std::array<const char16_t *, 7> &placeholderCaptions();

    static void draw(QPainter &painter, const CWObj &object, const DesignState &state);
};
