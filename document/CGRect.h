#pragma once

// A rectangle: the base element's behaviour throughout.

#include "CGBase.h"
#include "ModelCodes.h"

class CGRect : public CGBase
{
public:
    CGRect() { kindTag = KindTag::Rectangle; }
    void CopyProps(const CGRect &source) { CopyBaseProps(source); }
};
