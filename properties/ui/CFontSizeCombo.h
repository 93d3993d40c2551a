#pragma once

// The ribbon's font size combo: the usual sizes from 8 to 96 points in a gallery that
// grows in height only, and the size typed or chosen.

#include "platform/ui/GalleryComboBox.h"

class CFontSizeCombo : public GalleryComboBox
{
    Q_OBJECT

public:
    explicit CFontSizeCombo(QWidget *parent = nullptr);

    // The edit text read as a decimal number ("14pt" is 14); 12 when it starts with none.
    int GetFontSize() const { return leadingNumber(currentText(), 12); }
    // The number a text starts with (blanks and a sign allowed), else the fallback.
    static int leadingNumber(const QString &text, int fallback);
};
