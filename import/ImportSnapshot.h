#pragma once

// The cell texts of an import dialog's matching grid and source grid, copied before the
// worker starts so that the worker never touches a grid control. While the snapshot is
// not taken, the readers go to the grids themselves.

#include <QString>

#include <memory>

// The cells of one grid, all rows and columns including the fixed ones.
class ImportGridText
{
public:
    virtual ~ImportGridText() = default;
    virtual int rowCount() const = 0;
    virtual int columnCount() const = 0;
    virtual QString text(int row, int column) const = 0;
    // A copy that keeps these texts while the grid goes on and that the worker may read,
    // when the grid can give one without reading every cell; null otherwise, and the
    // snapshot copies the cells one by one.
    virtual std::shared_ptr<const ImportGridText> frozenCopy() const { return nullptr; }
};

class ImportSnapshot
{
public:
    // Either grid may be null (the database import reads no source grid here).
    ImportSnapshot(const ImportGridText *matchGrid, const ImportGridText *sourceGrid)
        : m_matchGrid(matchGrid), m_sourceGrid(sourceGrid)
    {
    }

    bool CaptureImportSnapshot();
    void ClearImportSnapshot();
    bool isValid() const { return m_valid; }

    QString GetMatchCellText(int row, int column) const;
    QString GetSourceCellText(int row, int column) const;
    int matchRowCount() const;
    int sourceRowCount() const;
    // The source grid's columns as captured: a source with no rows still has its columns.
    int sourceColumnCount() const;

private:
    static std::shared_ptr<const ImportGridText> copy(const ImportGridText *grid);
    static QString cell(const std::shared_ptr<const ImportGridText> &copy, int row, int column);

    const ImportGridText *m_matchGrid;
    const ImportGridText *m_sourceGrid;
    bool m_valid = false;
    std::shared_ptr<const ImportGridText> m_match;
    std::shared_ptr<const ImportGridText> m_source;
};

// Whether at least one matching-grid row from row 1 on names a source (column 3).
bool CheckMatchedFields(const ImportGridText &matchGrid);
// The first column from 1 whose header (row 0) is the name exactly; -1 when none.
int FindSourceColumn(const ImportGridText &source, const QString &name);
