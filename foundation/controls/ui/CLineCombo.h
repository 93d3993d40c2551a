#pragma once

// The combo of the five line styles (unbroken, dashes, dots, dash-dot, dash-dot-dot),
// each drawn as a sample line; an item's index is its pen style.

#include "CCustomCombo.h"

class CLineCombo : public CCustomCombo
{
    Q_OBJECT

public:
    explicit CLineCombo(QWidget *parent = nullptr);

    // Empties the list and adds the five line-style items again.
    void fillLineStyles();
};
