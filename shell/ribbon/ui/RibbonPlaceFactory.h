#pragma once

// Where the object-formatting code plugs its own ribbon controls in (font combos,
// colour and line popups, align and font option popups, the language menu). A place
// it does not fill gets the kit's plain control of that kind.

#include "shell/ribbon/RibbonLayoutTable.h"

class RibbonControl;
class QWidget;

class RibbonPlaceFactory
{
public:
    virtual ~RibbonPlaceFactory() = default;
    // A widget for the place, owned by the ribbon from then on; nullptr for the kit's own.
    virtual QWidget *createPlace(RibbonPlace place, int id) = 0;
    // Adds to a popup place whose menu holds the kit's items (colour galleries in place
    // of their commands' items).
    virtual void fillPopup(RibbonPlace place, RibbonControl *popup) = 0;
};
