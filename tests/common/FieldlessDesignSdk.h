#pragma once

// A printer library whose open design has no fields and always reads, for the commands
// that read the design first: every field value set is logged; without a device each
// call answers -1 as the library does.

#include "database/DesignFieldSdk.h"
#include "database/RecordPreviewHooks.h"

#include <QStringList>

class FieldlessDesignSdk : public DesignFieldSdk, public RecordPreviewHooks
{
public:
    bool device = true;
    bool opens = true; // the design loads into the library
    QStringList setValues;

    bool isVanta60Driver(const QString &) override { return false; }
    int getFieldCount(Library, int &count) override
    {
        count = 0;
        return device ? 0 : -1;
    }
    int getFieldName(Library, int, QString &) override { return -1; }
    int getFieldLinkedUnitInfo2(Library, const QString &, SdkImageUnit &) override { return -1; }
    int closeDocument(Library) override { return 0; }
    int setFieldValue(Library, const QString &field, const QString &value) override
    {
        if (!device)
            return -1;
        setValues << field + u'=' + value;
        return 0;
    }

    bool refreshDesign() override { return opens; }
    int savePreviewBitmaps(const QList<qint64> &, const QList<int> &) override { return 1; }
    void loadPreviewPage(int) override {}
    void drawPreviewPage(int) override {}
};
