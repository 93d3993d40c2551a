#pragma once

// A line between two opposite corners of the element's rectangle; the flips choose
// which pair.

#include "CGBase.h"
#include "ModelCodes.h"

class CGLine : public CGBase
{
public:
    CGLine() { kindTag = KindTag::Line; }

    int GetDistance(int px, int py) const override;
    void Draw(QPainter &painter, const DesignState &state) const override;
    void CopyProps(const CGLine &source) { CopyBaseProps(source); }

    // From (flip X ? right : left, flip Y ? bottom : top) to the opposite corner.
    POINT startPoint() const;
    POINT endPoint() const;
};
