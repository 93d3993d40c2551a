#pragma once

// The document side of the simulated printers: a design the SDK has opened, with its
// own design state, its fields and unit records, rendered side by side with the
// current field values. The engine reaches designs only through a SimDocumentLoader;
// without one installed the document exports answer "not supported yet".

#include "SdkTypes.h"

#include "foundation/Result.h"

#include <QImage>
#include <QString>
#include <QStringList>

#include <memory>

// Size of a unit record (the SDK's description of one element of a design).
constexpr int kSdkUnitRecordSize = int(sizeof(SdkImageUnit));

class SimDocument
{
public:
    virtual ~SimDocument() = default;

    // The design's fields in the design's order.
    virtual QStringList fieldNames() const = 0;
    virtual QString fieldValue(const QString &field) const = 0;
    // False when the design has no such field. An empty value clears the field.
    virtual bool setFieldValue(const QString &field, const QString &value) = 0;
    // A unit record linked to the field: with which 0 the first, with any other value
    // the one after the unit last handed out for that field. The caller's version in
    // word 0 stays as given. False when there is none (more).
    virtual bool linkedUnit(const QString &field, int which, SdkImageUnit &unit) = 0;
    // Stores a unit record; its unit number names the element. False when no element
    // has that number.
    virtual bool setUnit(const SdkImageUnit &unit) = 0;
    // Fills a unit record with the values the SDK computes for the element its unit
    // number names; false when there is none.
    virtual bool unitDirect(SdkImageUnit &unit) const = 0;
    // One side (0 card 1 front, 1 its back, 2 card 2 front, 3 its back) with the current
    // field values; a null image for a side the design does not use.
    virtual QImage renderSide(int side) const = 0;
    // One print panel of a side (Panel::Colour, Black, Overlay, Fluorescent): the
    // objects of that panel alone, black on white for the monochrome panels; a null
    // image for a side the design does not use (or a document that cannot tell).
    virtual QImage renderPanel(int side, int panel) const
    {
        Q_UNUSED(side);
        Q_UNUSED(panel);
        return QImage();
    }
};

class SimDocumentLoader
{
public:
    virtual ~SimDocumentLoader() = default;
    // Opens a design into a design state of its own; the failure's message on error.
    virtual Result<std::shared_ptr<SimDocument>> open(const QString &path) const = 0;
};
