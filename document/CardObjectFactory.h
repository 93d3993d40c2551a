#pragma once

// Makes elements and card objects: the one place that knows which element class an
// object type gets and the class defaults it starts with. A card object made here
// always has its element.

#include "CWObj.h"
#include "ModelEnvironment.h"
#include "OwnedPtr.h"

#include <memory>

class CGBase;

namespace CardObjectFactory {

// The element of an object type with its class defaults (text options and the
// barcode fit flag from the editing options when the program has installed them);
// null for a type outside 0-6.
std::unique_ptr<CGBase> makeElement(int objectType);

} // namespace CardObjectFactory

// A new card object with its element, twin and positioned handles; a text object takes
// the text defaults. Null for an object type outside 0-6.
OwnedPtr<CWObj> CreateCardObject(int side, int panel, int fixed, int objectType, const RECT &rect,
                                 const LineSettings &line, const FillSettings &fill,
                                 const TextDefaults &textDefaults = TextDefaults(),
                                 const LaserSettings &laser = LaserSettings());
