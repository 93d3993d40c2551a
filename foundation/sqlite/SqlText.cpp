/*
 * Builds SQL text in which names are quoted and values stand as ? placeholders, and translates
 * operator words to and from SqlOperator. A condition collects its terms through add; sql() and
 * values() then walk the same list in the same order, so the n-th placeholder meets the n-th
 * value. Both directions of the operator translation read one table.
 */
#include "SqlText.h"

#include <QRegularExpression>

namespace {

struct OperatorName
{
    SqlOperator op;
    const char16_t *text;
};

// The first text of each operator is the one written into SQL.
constexpr OperatorName kOperators[] = {
    {SqlOperator::Equal, u"="},          {SqlOperator::NotEqual, u"<>"},
    {SqlOperator::NotEqual, u"!="},      {SqlOperator::Less, u"<"},
    {SqlOperator::LessOrEqual, u"<="},   {SqlOperator::Greater, u">"},
    {SqlOperator::GreaterOrEqual, u">="}, {SqlOperator::Like, u"LIKE"},
    {SqlOperator::NotLike, u"NOT LIKE"},
};

} // namespace

namespace SqlText {

QString quoteIdentifier(const QString &name)
{
    QString quoted = name;
    // Doubling keeps an embedded quote inside the identifier: a"b becomes "a""b".
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString quoteIdentifiers(const QStringList &names)
{
    QStringList quoted;
    quoted.reserve(names.size());
    for (const QString &name : names)
        quoted.append(quoteIdentifier(name));
    return quoted.join(QStringLiteral(", "));
}

bool hasUnpairedSurrogate(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A high surrogate followed by a low one is a pair, and the extra step skips its second
        // half, which the next turn would otherwise report as unpaired.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            return true;
    }
    return false;
}

bool isWellFormed(QStringView text)
{
    return !text.contains(QChar(0)) && !hasUnpairedSurrogate(text);
}

bool isPlainColumnType(const QString &type)
{
    // Compiled once, on the first call. The first character must be a letter, so an empty type
    // fails; DECIMAL(10,2) passes, TEXT;x does not.
    static const QRegularExpression pattern(
        QStringLiteral("^[A-Za-z][A-Za-z0-9 ]*(\\([0-9 ,]*\\))?[A-Za-z0-9 ]*$"));
    return pattern.match(type).hasMatch();
}

} // namespace SqlText

std::optional<SqlOperator> parseSqlOperator(const QString &text)
{
    // Inner runs of blanks shrink to one as well, so "not   like" still finds NOT LIKE.
    const QString wanted = text.simplified();
    for (const OperatorName &entry : kOperators) {
        if (wanted.compare(QStringView(entry.text), Qt::CaseInsensitive) == 0)
            return entry.op;
    }
    return std::nullopt;
}

QString sqlOperatorText(SqlOperator op)
{
    for (const OperatorName &entry : kOperators) {
        if (entry.op == op)
            return QString::fromUtf16(entry.text);
    }
    return QStringLiteral("=");
}

SqlCondition SqlCondition::indexIn(const QList<qint64> &indexes)
{
    // An empty list leaves no terms, so sql() is then empty, not a condition that matches no row.
    SqlCondition condition(Join::Or);
    for (qint64 index : indexes)
        condition.add(QStringLiteral("INDEX_"), SqlOperator::Equal, index);
    return condition;
}

SqlCondition &SqlCondition::add(const QString &column, SqlOperator op, const QVariant &value)
{
    m_terms.append(Term{column, op, value});
    return *this;
}

QString SqlCondition::sql() const
{
    QStringList parts;
    parts.reserve(m_terms.size());
    for (const Term &term : m_terms)
        parts.append(SqlText::quoteIdentifier(term.column) + QLatin1Char(' ') + sqlOperatorText(term.op) + QStringLiteral(" ?"));
    // No parentheses are put around the result: OR terms set beside further AND text need their
    // own, since AND binds tighter.
    return parts.join(m_join == Join::And ? QStringLiteral(" AND ") : QStringLiteral(" OR "));
}

SqlValues SqlCondition::values() const
{
    SqlValues values;
    values.reserve(m_terms.size());
    for (const Term &term : m_terms)
        values.append(term.value);
    return values;
}
