/*
 * Converts between the operator's filter text and the terms a query uses. addCondition extends the
 * text by one checked condition. parse walks the text from the left: the next operator splits off
 * a field name, the next conjunction ends the value, and the bindings turn the field into its
 * column. describe writes terms back out as one line. No state is kept between calls; the word
 * lists are fixed and shared.
 */
#include "RecordFilterText.h"

#include "CVantaDB.h"

using namespace Qt::StringLiterals;

namespace RecordFilterText {

namespace {

struct Found
{
    qsizetype at = -1;
    QString word;
    qsizetype length = 0; // of the bracketed form
};

// The earliest of the bracketed words; an upper-case form hides its lower-case twin,
// as the operator's own texts are written either way.
Found findEarliest(const QString &text, const QStringList &words)
{
    Found best;
    for (const QString &word : words) {
        // The brackets are part of the search, so "[<]" is not found inside "[<>]" and the word
        // list needs no particular order.
        const QString upper = u'[' + word + u']';
        qsizetype at = text.indexOf(upper);
        // Symbols equal their own lower case, so the second search is made for words such as LIKE
        // alone.
        if (at < 0 && word != word.toLower())
            at = text.indexOf(u'[' + word.toLower() + u']');
        if (at >= 0 && (best.at < 0 || at < best.at))
            best = {at, word, upper.size()};
    }
    return best;
}

// A value as written: 'quoted' (a doubled quote inside is one quote) or bare. Empty
// optional: text follows the closing quote, or a bare value holds a quote.
std::optional<QString> valueOf(const QString &written)
{
    if (!written.startsWith(u'\''))
        return written.contains(u'\'') ? std::nullopt : std::optional<QString>(written);
    QString value;
    for (qsizetype i = 1; i < written.size(); ++i) {
        if (written[i] != u'\'') {
            value += written[i];
            continue;
        }
        // Example: 'O''Neil' gives O'Neil; the second quote of the pair is skipped so that it
        // cannot count as the closing one.
        if (i + 1 < written.size() && written[i + 1] == u'\'') {
            value += u'\'';
            ++i;
            continue;
        }
        // The closing quote must end the value.
        if (i + 1 != written.size())
            return std::nullopt;
        return value;
    }
    return std::nullopt; // never closed
}

} // namespace

const QStringList &operatorWords()
{
    static const QStringList words{u"="_s, u"LIKE"_s, u">"_s, u"<"_s, u"<>"_s};
    return words;
}

const QStringList &conjunctionWords()
{
    static const QStringList words{u"AND"_s, u"OR"_s};
    return words;
}

QStringList filterFields(const QList<BindingEntry> &bindings)
{
    // Kind 10 is the text binding that parse accepts too, so a field offered here is one it can
    // look up.
    QStringList fields;
    for (const BindingEntry &binding : bindings)
        if (binding.kind == 10 && !binding.designField.isEmpty())
            fields.append(binding.designField);
    return fields;
}

Build addCondition(const QString &filterText, const QString &conjunction, const QString &field, const QString &op,
                   const QString &value)
{
    Build result{filterText, {}, false};
    if (!filterText.isEmpty() && conjunction.isEmpty())
        return result;
    // The first check that fails decides the message; the text handed in is returned as it was.
    if (field.isEmpty())
        result.error = u"M0017"_s;
    else if (op.isEmpty())
        result.error = u"M0016"_s;
    else if (value.isEmpty())
        result.error = u"M0015"_s;
    else if (!CVantaDB::IsValidFieldName(value))
        result.error = u"M0014"_s;
    if (!result.error.isEmpty())
        return result;
    // Example: NAME, = and Lee make NAME [=] 'Lee'. A second condition for AGE with AND makes NAME
    // [=] 'Lee' [AND] AGE [>] '30', the form parse takes apart.
    const QString condition = field + u" ["_s + op + u"] '"_s + value + u'\'';
    // A condition the text already contains is refused as a duplicate.
    if (filterText.contains(condition)) {
        result.error = u"M0013"_s;
        return result;
    }
    result.text = filterText.isEmpty() ? condition : filterText + u" ["_s + conjunction + u"] "_s + condition;
    result.changed = true;
    return result;
}

Parse parse(const QString &filterText, const QList<BindingEntry> &bindings)
{
    Parse result;
    const auto fail = [&result](const char *key) {
        // Terms gathered before the failure are dropped, so an error never comes with half a
        // filter.
        result.terms.clear();
        result.error = QString::fromLatin1(key);
        return result;
    };
    QString text = filterText.trimmed();
    UserFilterTerm::Join join = UserFilterTerm::Join::And;
    while (!text.isEmpty()) {
        const Found op = findEarliest(text, operatorWords());
        // -1 means no operator is left, 0 that nothing stands before it to be a field; both are
        // refused.
        if (op.at <= 0)
            return fail("M0012");
        const QString field = text.left(op.at).trimmed();
        // Case-sensitive, among the text bindings: a field reaches SQL only as its column.
        const auto binding = std::find_if(bindings.cbegin(), bindings.cend(), [&](const BindingEntry &b) {
            return b.kind == 10 && b.designField == field && !field.isEmpty();
        });
        if (binding == bindings.cend() || binding->tableField.isEmpty())
            return fail("M0011");
        // The operator is cut off first, so the conjunction search sees the value and what follows
        // it.
        text = text.mid(op.at + op.length).trimmed();
        const Found conjunction = findEarliest(text, conjunctionWords());
        const QString written = (conjunction.at < 0 ? text : text.left(conjunction.at)).trimmed();
        if (written.isEmpty())
            return fail("M0015");
        const std::optional<QString> value = valueOf(written);
        if (!value)
            return fail("M0014");
        // op.word is one of operatorWords(), each an operator the SQL text knows.
        const SqlOperator sqlOperator = parseSqlOperator(op.word).value_or(SqlOperator::Equal);
        result.terms.append({join, binding->tableField, sqlOperator, *value});
        if (conjunction.at < 0)
            break;
        // Kept for the next round, since a join belongs to the term after it. Example: NAME [=]
        // 'Lee' [OR] AGE [>] '30' gives the NAME term with And, which is not used on a first term,
        // and the AGE term with Or.
        join = conjunction.word == u"OR" ? UserFilterTerm::Join::Or : UserFilterTerm::Join::And;
        text = text.mid(conjunction.at + conjunction.length).trimmed();
        // A conjunction must join two conditions.
        if (text.isEmpty())
            return fail("M0012");
    }
    return result;
}

QString describe(const QList<UserFilterTerm> &terms)
{
    QString fragment;
    for (qsizetype i = 0; i < terms.size(); ++i) {
        const UserFilterTerm &term = terms[i];
        if (i > 0)
            fragment += term.join == UserFilterTerm::Join::Or ? u" OR "_s : u" AND "_s;
        QString value = term.value;
        // Quotes are doubled for reading only; the query binds the value and needs no escaping.
        value.replace(u'\'', u"''"_s);
        fragment += term.column + u' ' + sqlOperatorText(term.op) + u" '"_s + value + u'\'';
    }
    return fragment;
}

} // namespace RecordFilterText
