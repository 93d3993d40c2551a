#pragma once

// The design's fields as the loaded printer libraries report them: the database
// manager's field reader over the global SDK tables.

#include "database/DesignFieldSdk.h"

class SdkDesignFields : public DesignFieldSdk
{
public:
    bool isVanta60Driver(const QString &printerName) override;
    int getFieldCount(Library library, int &count) override;
    int getFieldName(Library library, int index, QString &name) override;
    int getFieldLinkedUnitInfo2(Library library, const QString &name, SdkImageUnit &unit) override;
    int closeDocument(Library library) override;
    int setFieldValue(Library library, const QString &name, const QString &value) override;
    int getLinkedUnit(Library library, const QString &name, SdkImageUnit &unit, bool next) override;
    int setUnitInfo2(Library library, SdkImageUnit &unit) override;
    int getUnitInfo2Direct(Library library, SdkImageUnit &unit) override;
    int getPreviewBitmap(Library library, int side, QImage &page) override;
    // The library's bitmap (the 40-byte header directly followed by 24-bit rows padded
    // to four bytes, bottom-up for a positive height) copied into a picture; a null
    // picture for any other header or a size beyond a card's.
    static QImage previewPicture(const SdkBitmapHeader &header);
};
