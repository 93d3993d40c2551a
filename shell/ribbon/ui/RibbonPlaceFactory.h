#pragma once

// Where the object-formatting code plugs its own ribbon controls in (font combos,
// colour and line popups, align and font option popups, the language menu). A place
// it does not fill gets the kit's plain control of that kind.

#include "shell/ribbon/RibbonLayoutTable.h"

class QMenu;
class QWidget;

class RibbonPlaceFactory
{
public:
    virtual ~RibbonPlaceFactory() = default;
    // A widget for the place, owned by the ribbon from then on; nullptr for the kit's own.
    virtual QWidget *createPlace(RibbonPlace place, int id) = 0;
    // Fills the menu of a popup place (colour choices, language commands).
    virtual void fillMenu(RibbonPlace place, int id, QMenu *menu) = 0;
};
