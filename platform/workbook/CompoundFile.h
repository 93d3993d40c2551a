#pragma once

// Reads the streams of a compound file (the structured storage an .xls workbook lives
// in): 512- or 4096-byte sectors, the allocation table with its extension (DIFAT), and
// the mini stream for small streams. Every sector number, chain, size and directory
// link read from the file is checked, so a damaged file is a failed result.

#include "foundation/Result.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

class CompoundFile
{
public:
    static Result<CompoundFile> fromBytes(const QByteArray &bytes);

    // Names of the streams directly in the root storage.
    QStringList streamNames() const;
    // A stream of the root storage by name (compared without regard to case).
    Result<QByteArray> stream(const QString &name) const;

private:
    struct Entry
    {
        QString name;
        int type = 0; // 1 storage, 2 stream, 5 root
        quint32 left = 0, right = 0, child = 0;
        quint32 start = 0;
        quint64 size = 0;
    };
    Result<std::vector<quint32>> chain(quint32 start, const std::vector<quint32> &table, quint64 limit) const;
    Result<QByteArray> readChain(quint32 start, quint64 size) const;
    std::vector<int> rootChildren() const;

    QByteArray m_bytes;
    int m_sectorSize = 512;
    std::vector<quint32> m_fat;
    std::vector<quint32> m_miniFat;
    std::vector<Entry> m_entries;
    QByteArray m_miniStream;
};
