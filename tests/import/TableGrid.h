/*
 * Turns literal rows of texts into an ImportGridText, so that code which reads a grid can be run
 * on a table written out in a test; the literals are converted once, at construction, and the grid
 * then answers from its own copy.
 */
#pragma once

// A grid of cells written as rows of texts, for the import runs' snapshots.

#include "import/ImportSnapshot.h"

#include <QList>
#include <QStringList>

#include <initializer_list>
#include <vector>

// Texts written as UTF-8 literals.
inline QStringList texts(std::initializer_list<const char *> items)
{
    QStringList list;
    for (const char *item : items)
        list.append(QString::fromUtf8(item));
    return list;
}

using TextRows = std::vector<std::vector<const char *>>;

inline QList<QStringList> rowsOf(const TextRows &rows)
{
    QList<QStringList> list;
    for (const auto &row : rows) {
        QStringList texts;
        for (const char *item : row)
            texts.append(QString::fromUtf8(item));
        list.append(texts);
    }
    return list;
}

class TableGrid : public ImportGridText
{
public:
    explicit TableGrid(QList<QStringList> rows) : m_rows(std::move(rows)) {}
    explicit TableGrid(const TextRows &rows) : m_rows(rowsOf(rows)) {}
    int rowCount() const override { return int(m_rows.size()); }
    int columnCount() const override
    {
        // Rows may differ in length, so the widest one decides; a grid without rows has 0 columns.
        int columns = 0;
        for (const QStringList &row : m_rows)
            columns = std::max(columns, int(row.size()));
        return columns;
    }
    // QList::value gives a default for an index out of range, so a missing row or a short row's
    // missing cell reads as a null text.
    QString text(int row, int column) const override { return m_rows.value(row).value(column); }

private:
    QList<QStringList> m_rows;
};
