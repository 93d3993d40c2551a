#pragma once

// The record query of the record grid as a statement with bound values: the print
// filter, the operator's filter (terms of column, operator from the fixed list, value,
// joined by AND or OR in order) and the sort order, optionally by the collation of the
// interface language.

#include "foundation/sqlite/SqlText.h"

#include <QList>
#include <QString>

#include <optional>

// One term of the operator's filter; the join links it to the term before it.
struct UserFilterTerm
{
    enum class Join { And, Or };

    Join join = Join::And;
    QString column;
    SqlOperator op = SqlOperator::Equal;
    QString value;
};

struct RecordQueryState
{
    QString table;
    int printFilter = 0; // 0 all, 1 printed, 2 not printed
    QList<UserFilterTerm> userFilter;
    QString sortColumn;
    int sortState = 0; // 0 none, 1 ascending, 2 descending
    bool sortDetail = false; // [Sort] Detail = "YES": sort by the language's collation
    int language = 0;
};

namespace RecordQueries {

// The collation name of an interface language (LANG_ENG … LANG_ARE); English for an
// index outside the table.
QString collationFor(int language);

// The condition of a print filter; empty for 0.
QString printFilterCondition(int printFilter);

// columns is a fixed fragment ("*", "INDEX_", "COUNT(*)") or a list made with
// SqlText::quoteIdentifiers.
// The records under the print filter alone, in INDEX_ order.
SqlStatement indexQuery(const RecordQueryState &state, const QString &columns);
// The record query: print filter, then the operator's filter in parentheses, sorted.
SqlStatement recordQuery(const RecordQueryState &state, const QString &columns);
// Sorted like the record query, with the given print filter and no operator's filter.
SqlStatement printMarkQuery(const RecordQueryState &state, const QString &columns, int printFilter);
// One row when the print filter lets a record through; with a key, when it lets that
// record through. A lookup, not a count: it stops at the first record it finds.
SqlStatement presenceQuery(const RecordQueryState &state, std::optional<qint64> key = std::nullopt);

} // namespace RecordQueries
