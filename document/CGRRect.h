#pragma once

// A rounded rectangle: the corner radius is a percentage of half the shorter side.

#include "CGBase.h"
#include "ModelCodes.h"

struct _tagGRRectProp {
    std::int32_t radius = 20;
};

class CGRRect : public CGBase, public _tagGRRectProp
{
public:
    static constexpr int RecordSize = RecordBaseSize + 4;

    CGRRect() { kindTag = KindTag::RoundRect; }

    int GetDistance(int px, int py) const override;
    int SaveToRecord(std::uint8_t *buffer, int capacity) const override;
    void Draw(QPainter &painter, const DesignState &state) const override;
    void Serialize(Archive &ar, DesignState &state) override;
    int GetOutline(Outline &out) const override;
    void CopyProps(const CGRRect &source);
};
