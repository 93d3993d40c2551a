#pragma once

// The printer SDK calls the image edit dialog makes on a device without a printer:
// open the design, give the field its picture, read the field's image unit, and the
// round trip that lets the SDK frame a face (Auto Portrait) or correct the picture
// (Auto Effect). Each returns the SDK result, 0 on success.

#include "simulators/printersdk/SdkTypes.h"

#include <QString>

class ImageEditSdk
{
public:
    virtual ~ImageEditSdk() = default;

    // Opens the device without a printer (kept open afterwards); 0 when open.
    virtual int openDevice() = 0;
    virtual void closeDevice() = 0;
    virtual int openDocument(const QString &designPath) = 0;
    virtual int setFieldValue(const QString &fieldName, const QString &value) = 0;
    // The first unit linked to the field.
    virtual int linkedUnit(const QString &fieldName, SdkImageUnit &unit) = 0;
    virtual int setUnit(const SdkImageUnit &unit) = 0;
    virtual int unitDirect(SdkImageUnit &unit) = 0;
};

// The program's SDK: the VantaComm60 binding table and its device without a printer.
class Comm60ImageEditSdk : public ImageEditSdk
{
public:
    int openDevice() override;
    void closeDevice() override;
    int openDocument(const QString &designPath) override;
    int setFieldValue(const QString &fieldName, const QString &value) override;
    int linkedUnit(const QString &fieldName, SdkImageUnit &unit) override;
    int setUnit(const SdkImageUnit &unit) override;
    int unitDirect(SdkImageUnit &unit) override;
};
