#pragma once

// Builds a compound file holding named streams in its root storage: version 3 with
// 512-byte sectors (what Excel 97-2003 writes), or version 4 with 4,096-byte sectors.
// Streams under 4,096 bytes go into the mini stream as the format asks.

#include "foundation/Result.h"

#include <QByteArray>
#include <QList>
#include <QString>

class CompoundFileWriter
{
public:
    explicit CompoundFileWriter(bool largeSectors = false) : m_sectorSize(largeSectors ? 4096 : 512) {}

    // Stream names are at most 31 characters.
    Status addStream(const QString &name, const QByteArray &data);
    QByteArray finish() const;

private:
    struct Stream
    {
        QString name;
        QByteArray data;
    };
    QList<Stream> m_streams;
    int m_sectorSize;
};
