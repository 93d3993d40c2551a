/*
 * Serves the search result grid straight from a list of hit lines. Row 0 comes from the headings
 * and grid row n from hit n - 1, which data() splits afresh through partsOf on each request.
 * Replacing or shortening the list goes through a model reset.
 */
#include "SearchHitModel.h"

SearchHitModel::SearchHitModel(QObject *parent) : FlexGridModel(parent) {}

void SearchHitModel::setHeadings(const QStringList &headings)
{
    m_headings = headings;
    Q_EMIT headerDataChanged(Qt::Horizontal, 0, kColumns - 1);
    // data() serves the headings as cells of row 0, so those cells must be announced as well as
    // the header.
    Q_EMIT dataChanged(index(0, 0), index(0, kColumns - 1));
}

void SearchHitModel::setHits(QStringList hits)
{
    beginResetModel();
    m_hits = std::move(hits);
    endResetModel();
}

QStringList SearchHitModel::partsOf(const QString &hit)
{
    QStringList parts;
    qsizetype from = 0;
    // At most two bars split: "12|Name|a|b" gives "12", "Name" and "a|b", while "12||x" gives only
    // "12" and "x".
    while (parts.size() < 2) {
        const qsizetype bar = hit.indexOf(u'|', from);
        if (bar < 0)
            break;
        if (bar > from)
            parts.append(hit.mid(from, bar - from));
        from = bar + 1;
    }
    if (from < hit.size())
        parts.append(hit.mid(from));
    return parts;
}

int SearchHitModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_hits.size()) + 1;
}

int SearchHitModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : kColumns;
}

QVariant SearchHitModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    const int row = index.row();
    const int col = index.column();
    if (row == 0)
        return col > 0 ? m_headings.value(col - 1) : QString();
    if (col == 0)
        return QString::number(row);
    return partsOf(m_hits.value(row - 1)).value(col - 1);
}

Qt::ItemFlags SearchHitModel::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

bool SearchHitModel::resizeGrid(int rows, int columns)
{
    // Row counts include the header, so 1 row leaves no hits; growing is refused because rows
    // exist only for hits.
    if (columns != kColumns || rows < 1 || rows > rowCount())
        return false;
    if (rows < rowCount()) {
        beginResetModel();
        m_hits = m_hits.mid(0, rows - 1);
        endResetModel();
    }
    return true;
}

void SearchHitModel::clearCells()
{
    setHits({});
}
