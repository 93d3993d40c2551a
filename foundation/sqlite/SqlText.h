#pragma once

// The pieces every SQL text of the program is built from: identifiers go through
// quoteIdentifier, values travel beside the text as bound parameters, and conditions
// are lists of (column, operator from a fixed list, value) terms.

#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

// Bound values in parameter order: integers bind as integers, QByteArray as a BLOB,
// a null QVariant as NULL, everything else as text.
using SqlValues = QList<QVariant>;

// One SQL statement with its bound values.
struct SqlStatement
{
    QString sql;
    SqlValues values;
};

namespace SqlText {

// "name" with every double quote doubled: safe for any table or column name that
// isWellFormed; a name that is not makes the whole statement refused at its prepare.
QString quoteIdentifier(const QString &name);
// Text without U+0000 and without an unpaired UTF-16 surrogate. SQLite cuts a text at
// U+0000 and reads a lone high surrogate together with the next unit, so the closing
// quote after it would vanish: such SQL text is never prepared.
bool isWellFormed(QStringView text);
bool hasUnpairedSurrogate(QStringView text);
// Quotes each name and joins them with ", ".
QString quoteIdentifiers(const QStringList &names);
// A declared column type ("TEXT", "INTEGER PRIMARY KEY", "VARCHAR(32)"): letters,
// digits, blanks and one pair of parentheses with digits and commas inside.
bool isPlainColumnType(const QString &type);

} // namespace SqlText

enum class SqlOperator { Equal, NotEqual, Less, LessOrEqual, Greater, GreaterOrEqual, Like, NotLike };

// The operator named by an operator's filter text ("=", "<>", "!=", "<", "<=", ">",
// ">=", "LIKE", "NOT LIKE", case-insensitive, blanks around ignored); none otherwise.
std::optional<SqlOperator> parseSqlOperator(const QString &text);
QString sqlOperatorText(SqlOperator op);

// Terms joined all by AND or all by OR; each term is "column" op ?.
class SqlCondition
{
public:
    enum class Join { And, Or };

    explicit SqlCondition(Join join = Join::And) : m_join(join) {}
    // INDEX_ = ? OR INDEX_ = ? ... for the given record indexes.
    static SqlCondition indexIn(const QList<qint64> &indexes);

    SqlCondition &add(const QString &column, SqlOperator op, const QVariant &value);
    bool isEmpty() const { return m_terms.isEmpty(); }
    // The text after WHERE, without the keyword; empty for no terms.
    QString sql() const;
    SqlValues values() const;

private:
    struct Term
    {
        QString column;
        SqlOperator op;
        QVariant value;
    };
    Join m_join;
    QList<Term> m_terms;
};

// One assignment of an UPDATE: column = value.
struct ColumnValue
{
    QString column;
    QVariant value;
};

// One column of a CREATE TABLE: name and declared type.
struct ColumnDefinition
{
    QString name;
    QString type;
};
