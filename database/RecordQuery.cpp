/*
 * Builds the record grid's SELECT statements from a query state. Each query function chooses a
 * condition and an order, and select joins them into one statement. Column and table names go in
 * as quoted identifiers, while the operator's values and record keys are bound to placeholders, so
 * the value list must follow the order of the question marks.
 */
#include "RecordQuery.h"

#include <QStringList>

namespace RecordQueries {

namespace {

// Collations by interface language index, as the SQLite wrapper registers them.
constexpr const char *kCollations[] = {"LANG_ENG", "LANG_KOR", "LANG_CHS", "LANG_CHT", "LANG_FRA", "LANG_ESP",
                                       "LANG_PER", "LANG_PTB", "LANG_RUS", "LANG_JPN", "LANG_ARE"};

QString orderBy(const RecordQueryState &state)
{
    // Without a sort, INDEX_ keeps the row order fixed from one query to the next.
    if (state.sortState == 0 || state.sortColumn.isEmpty())
        return QStringLiteral(" ORDER BY INDEX_");
    QString order = QStringLiteral(" ORDER BY ") + SqlText::quoteIdentifier(state.sortColumn);
    if (state.sortDetail)
        order += QStringLiteral(" COLLATE ") + collationFor(state.language);
    return order + (state.sortState == 2 ? QStringLiteral(" DESC") : QStringLiteral(" ASC"));
}

SqlStatement select(const RecordQueryState &state, const QString &columns, const QString &condition,
                    const SqlValues &values, const QString &order)
{
    QString sql = QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM ") + SqlText::quoteIdentifier(state.table);
    if (!condition.isEmpty())
        sql += QStringLiteral(" WHERE ") + condition;
    return {sql + order + u';', values};
}

} // namespace

QString collationFor(int language)
{
    // The index goes straight into the array below, so one out of range must be replaced first.
    if (language < 0 || language >= int(std::size(kCollations)))
        language = 0;
    return QString::fromLatin1(kCollations[language]);
}

QString printFilterCondition(int printFilter)
{
    if (printFilter == 1)
        return QStringLiteral("PRTMARK = '*'");
    // In SQL, NULL <> '*' is not true, so rows without any mark need the IS NULL test. The
    // parentheses keep the OR together when another condition is joined with AND.
    if (printFilter == 2)
        return QStringLiteral("(PRTMARK <> '*' OR PRTMARK IS NULL)");
    return QString();
}

SqlStatement indexQuery(const RecordQueryState &state, const QString &columns)
{
    return select(state, columns, printFilterCondition(state.printFilter), {}, QStringLiteral(" ORDER BY INDEX_"));
}

SqlStatement recordQuery(const RecordQueryState &state, const QString &columns)
{
    QString condition = printFilterCondition(state.printFilter);
    SqlValues values;
    if (!state.userFilter.isEmpty()) {
        QString user;
        // Each round adds one placeholder and one value, which keeps the two in step. Terms are
        // not grouped: in "a OR b AND c" SQL takes the AND first.
        for (qsizetype i = 0; i < state.userFilter.size(); ++i) {
            const UserFilterTerm &term = state.userFilter[i];
            if (i > 0)
                user += term.join == UserFilterTerm::Join::Or ? QStringLiteral(" OR ") : QStringLiteral(" AND ");
            user += SqlText::quoteIdentifier(term.column) + u' ' + sqlOperatorText(term.op) + QStringLiteral(" ?");
            values.append(term.value);
        }
        // In parentheses: "a OR b" must not escape the print filter.
        user = u'(' + user + u')';
        // Example: print filter 1 with NAME = Lee OR AGE > 30 gives PRTMARK = '*' AND (NAME = ? OR
        // AGE > ?), the names quoted, with Lee and 30 bound.
        condition = condition.isEmpty() ? user : condition + QStringLiteral(" AND ") + user;
    }
    return select(state, columns, condition, values, orderBy(state));
}

SqlStatement printMarkQuery(const RecordQueryState &state, const QString &columns, int printFilter)
{
    return select(state, columns, printFilterCondition(printFilter), {}, orderBy(state));
}

SqlStatement presenceQuery(const RecordQueryState &state, std::optional<qint64> key)
{
    QString condition = printFilterCondition(state.printFilter);
    SqlValues values;
    if (key) {
        const QString byKey = QStringLiteral("INDEX_ = ?");
        // The print filter has no placeholder, so the key is the single bound value.
        condition = condition.isEmpty() ? byKey : byKey + QStringLiteral(" AND ") + condition;
        values.append(*key);
    }
    return select(state, QStringLiteral("1"), condition, values, QStringLiteral(" LIMIT 1"));
}

} // namespace RecordQueries
