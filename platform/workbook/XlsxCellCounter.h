#pragma once

// Counts the cells (<c> elements, any prefix) of a worksheet part handed over block by
// block as it is unpacked, keeping nothing of it but a markup cut by a block's end:
// whether a sheet holds more cells than can be shown is known before its part is held
// whole or a cell is kept. Comments, CDATA and processing instructions are skipped. A
// part in UTF-16 counts no cells here; its reading counts them as they are kept.

#include <QByteArray>
#include <QByteArrayView>

class XlsxCellCounter
{
public:
    void feed(QByteArrayView block);
    qint64 cells() const { return m_cells; }

private:
    // Counts in [data, data + size); the offset of a markup the data ends inside, or size.
    qsizetype scan(const char *data, qsizetype size);

    QByteArray m_carry;
    qint64 m_cells = 0;
};
