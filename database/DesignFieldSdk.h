#pragma once

// The printer library calls through which the database manager reads the fields of the
// open design. The program installs the one over the loaded libraries; tests install a
// scripted one. Results are the library's: 0 success, -1 no device or no export.

#include "simulators/printersdk/SdkTypes.h"

#include <QImage>
#include <QString>

class DesignFieldSdk
{
public:
    // VantaComm60 serves the VANTA-60; VantaComm2 every other printer.
    enum class Library { VantaComm2, VantaComm60 };

    virtual ~DesignFieldSdk() = default;

    // True when the driver of the printer reports the VANTA-60's device type (6).
    virtual bool isVanta60Driver(const QString &printerName) = 0;
    virtual int getFieldCount(Library library, int &count) = 0;
    virtual int getFieldName(Library library, int index, QString &name) = 0;
    // The unit record of the field's element; the caller sets its version word.
    virtual int getFieldLinkedUnitInfo2(Library library, const QString &name, SdkImageUnit &unit) = 0;
    virtual int closeDocument(Library library) = 0;

    // The record preview's calls. A reader of the fields alone leaves them out: they then
    // answer -1, as a library without the export does.
    virtual int setFieldValue(Library, const QString &, const QString &) { return -1; }
    // The field's first linked unit (next false) or the one after the last read (next true).
    virtual int getLinkedUnit(Library, const QString &, SdkImageUnit &, bool) { return -1; }
    virtual int setUnitInfo2(Library, SdkImageUnit &) { return -1; }
    virtual int getUnitInfo2Direct(Library, SdkImageUnit &) { return -1; }
    // The rendered side 0-3 as a picture; a null picture with a non-zero result.
    virtual int getPreviewBitmap(Library, int, QImage &page)
    {
        page = QImage();
        return -1;
    }
};
