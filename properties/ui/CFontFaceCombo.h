#pragma once

// The ribbon's font face combo: a gallery of the installed font families with a
// preview of each (Arial and Tahoma always under "Recently Used Fonts"), or, while a
// barcode is being drawn or edited, the one- or two-dimensional barcode types.

#include "platform/ui/GalleryComboBox.h"

class CFontFaceCombo : public GalleryComboBox
{
    Q_OBJECT

public:
    enum ListType { NoList = 0, FontFaces = 1, OneDimensionalBarcodes = 2, TwoDimensionalBarcodes = 3 };

    explicit CFontFaceCombo(QWidget *parent = nullptr);

    // Nothing when the type is the current one; otherwise the list is made anew and the
    // popup takes the type's height (its width stays).
    void SetListType(int type);
    int listType() const { return m_listType; }
    // The names the gallery lists, labels left out.
    QStringList names() const;

    // Opens with the section captions of the current language.
    void showPopup() override;

private:
    int m_listType = NoList;
};
