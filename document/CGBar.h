#pragma once

// The barcode element: a type tag from the barcode type table, the data, a size,
// display flags, the options of the two-dimensional types, the bar colour, the bound
// field and a MaxiCode postal code. This class holds, copies, exchanges and stores
// them; the barcode library turns them into the symbol it draws.

#include "CGBase.h"
#include "ModelCodes.h"

#include "document/barcode/BarcodeRequest.h"
#include "document/barcode/BarcodeTypeTable.h"

#include <QString>
#include <QVector>

#include <utility>

struct _tagGBarProp {
    static constexpr int PostalCodeUnits = 100; // with the terminator
    static constexpr int MaxDataLength = 4095;  // the reader's buffer less its terminator

    BarcodeTag typeTag = BarcodeTypeTable::tagOf(BarcodeType::Code39Ratio2);
    std::int32_t size = 12; // points
    std::uint32_t flags = 0;
    std::int16_t option1 = -1;
    std::int16_t option2 = 0;
    COLORREF barColor = 0;
    std::int32_t fieldId = -1;
    QString data;       // its length is the stored data length
    QString postalCode; // at most 99 units
};

class CGBar : public CGBase, public _tagGBarProp
{
public:
    // The barcode part of a clipboard record without the data's and postal code's units.
    static constexpr int RecordFixedSize = RecordBaseSize + 36;

    CGBar() { kindTag = KindTag::Barcode; }

    int HitTest(int px, int py) const override;
    int SaveToRecord(std::uint8_t *buffer, int capacity) const override;
    void Draw(QPainter &painter, const DesignState &state) const override;
    void UpdateFromField(const DesignState &state) override;
    void Serialize(Archive &ar, DesignState &state) override;
    void CopyProps(const CGBar &source);

    void setPostalCode(const QString &code);
    // Another type; a two-dimensional type takes the size that fills the frame, where the
    // old symbol's size would leave the new one tiny or cut down.
    void setType(const BarcodeTag &tag);
    // Longer data is cut to what a design file or clipboard record can carry back.
    void setData(const QString &text);

    // The bar colour for a panel: grey on black; on overlay and fluorescent the grey
    // cut to black or white, inverted where the document's flag for the panel is 0.
    static COLORREF BarColorForPanel(COLORREF color, int panel, int panelFlag);
    // The type's bit in a set of barcode types (0 for a tag of no type).
    static std::uint32_t GetSymbologyBit(const BarcodeTag &tag) { return BarcodeTypeTable::symbologyBitOf(tag); }

    // The symbol's rectangle of the last drawing on screen; HitTest answers Content
    // inside it.
    RECT symbolRect;
    // Start and width along the symbol of each human-readable character of the last
    // linear drawing on screen.
    QVector<std::pair<int, int>> charPositions;

private:
    void drawBarcode(QPainter &painter, const DesignState &state);
    // What the builder needs of the element itself, without the panel's colours.
    BarcodeRequest symbolRequest() const;
};
