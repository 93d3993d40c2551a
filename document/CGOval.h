/*
 * Declares the oval element, which replaces the base's distance, drawing and outline and inherits
 * its record and archive handling.
 */
#pragma once

// An oval filling the element's rectangle.

#include "CGBase.h"
#include "ModelCodes.h"

class CGOval : public CGBase
{
public:
    CGOval() { kindTag = KindTag::Oval; }

    int GetDistance(int px, int py) const override;
    void Draw(QPainter &painter, const DesignState &state) const override;
    int GetOutline(Outline &out) const override;
    void CopyProps(const CGOval &source) { CopyBaseProps(source); }
};
