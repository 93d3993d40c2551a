/*
 * Fills one gallery with either font families or barcode type names, according to the list type
 * last set. SetListType() rebuilds the entries and fits the popup's height to them, and names()
 * reads whatever the gallery then holds. m_listType starts as NoList, so the constructor's own
 * call is not taken for a repeat and does fill the list.
 */
#include "CFontFaceCombo.h"

#include "GalleryItems.h"

#include "document/barcode/BarcodeListing.h"

#include <QFontDatabase>

CFontFaceCombo::CFontFaceCombo(QWidget *parent) : GalleryComboBox(parent)
{
    setObjectName(QStringLiteral("1271"));
    setFixedWidth(160);
    setPopupSize(QSize(280, 460));
    setPopupResizable(Qt::Horizontal | Qt::Vertical);
    SetListType(FontFaces);
}

void CFontFaceCombo::SetListType(int type)
{
    if (type == m_listType)
        return;
    m_listType = type;
    int height = popupSize().height();
    switch (type) {
    case FontFaces:
        GalleryItems::fillFontFaces(*gallery(), QFontDatabase::families());
        height = 460;
        break;
    case OneDimensionalBarcodes:
        GalleryItems::fillBarcodeNames(*gallery(), BarcodeListing::namesOf(BarcodeListing::OneDimensional));
        height = 172;
        break;
    case TwoDimensionalBarcodes:
        GalleryItems::fillBarcodeNames(*gallery(), BarcodeListing::namesOf(BarcodeListing::TwoDimensional));
        height = 100;
        break;
    default:
        // An unlisted type, NoList included, empties the gallery and leaves the popup's height as
        // it was.
        gallery()->clear();
        break;
    }
    setPopupSize(QSize(popupSize().width(), height));
}

void CFontFaceCombo::showPopup()
{
    if (m_listType == FontFaces)
        GalleryItems::retranslateFontFaces(*gallery());
    GalleryComboBox::showPopup();
}

QStringList CFontFaceCombo::names() const
{
    QStringList list;
    for (int i = 0; i < gallery()->entryCount(); ++i)
        if (!gallery()->entry(i).label)
            list.append(gallery()->entry(i).caption);
    return list;
}
