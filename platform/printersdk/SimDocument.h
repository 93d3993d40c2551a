#pragma once

// The document side of the simulated printers: a design the SDK has opened, with its
// own design state, its fields and unit records, rendered side by side with the
// current field values. The libraries reach designs only through a SimDocumentLoader;
// until the design reader and the card renderer are linked in, none is installed and
// the document exports answer "not supported yet".

#include "foundation/Result.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

#include <memory>

// Size of a unit record (the SDK's description of one element of a design).
constexpr int kSdkUnitRecordSize = 324;

class SimDocument
{
public:
    virtual ~SimDocument() = default;

    // The design's fields in the design's order.
    virtual QStringList fieldNames() const = 0;
    virtual QString fieldValue(const QString &field) const = 0;
    // False when the design has no such field. An empty value clears the field.
    virtual bool setFieldValue(const QString &field, const QString &value) = 0;
    // The index-th unit record linked to the field (kSdkUnitRecordSize bytes, the
    // caller's input version kept in word 0); false when there is none.
    virtual bool linkedUnit(const QString &field, int index, QByteArray &unit) const = 0;
    // Stores a unit record (it names its element); false when no element matches.
    virtual bool setUnit(const QByteArray &unit) = 0;
    // Reads a unit record back with the values the SDK computes; false when no element
    // matches.
    virtual bool unitDirect(QByteArray &unit) const = 0;
    // One side (0 card 1 front, 1 its back, 2 card 2 front, 3 its back) with the current
    // field values; a null image for a side the design does not use.
    virtual QImage renderSide(int side) const = 0;
};

class SimDocumentLoader
{
public:
    virtual ~SimDocumentLoader() = default;
    // Opens a design into a design state of its own; the failure's message on error.
    virtual Result<std::shared_ptr<SimDocument>> open(const QString &path) const = 0;
};
