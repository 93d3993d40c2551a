#pragma once

// The printer library's document calls through which the catalogue describes a
// template from its design. The program reads through the VantaComm60 library on its
// printer-less device; tests may script one. Results are the library's: 0 success.

#include <QSize>
#include <QString>

class TemplateDesignSource
{
public:
    virtual ~TemplateDesignSource() = default;
    // Opens the printer-less devices; false when they cannot be opened.
    virtual bool openDevice() = 0;
    // True while the VantaComm60 device is open: without it no document call is made.
    virtual bool hasDevice() const = 0;
    virtual int openDocument(const QString &designPath) = 0;
    virtual int fieldCount(int &count) = 0;
    virtual int fieldName(int index, QString &name) = 0;
    // The kind of the field's first element: 16 image, 32 text, 64 barcode.
    virtual int fieldKind(const QString &name, int &kind) = 0;
    virtual int previewSize(QSize &size) = 0;
    virtual int closeDocument() = 0;
};
