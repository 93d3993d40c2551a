#pragma once

// The program's colour dialog: Qt's standard colour dialog, modal to its owner.

#include "foundation/controls/ColorDialogService.h"

class QtColorDialogService : public ColorDialogService
{
public:
    std::optional<COLORREF> chooseColor(QWidget *owner, COLORREF initial) override;
};
