#pragma once

// The catalogue's document calls on the global VantaComm60 table, on the device
// without a printer that OpenEmptyDevice opens (and leaves open).

#include "TemplateDesignSource.h"

class SdkTemplateDesignSource : public TemplateDesignSource
{
public:
    bool openDevice() override;
    bool hasDevice() const override;
    int openDocument(const QString &designPath) override;
    int fieldCount(int &count) override;
    int fieldName(int index, QString &name) override;
    int fieldKind(const QString &name, int &kind) override;
    int previewSize(QSize &size) override;
    int closeDocument() override;
};
