#pragma once

// The record grid's filter text, as the operator builds it with ADD or types it:
// conditions "FIELD [op] 'value'" joined by "[AND]" or "[OR]". Building appends one
// condition; parsing turns the text into terms of (the field's bound column, operator
// from the fixed list, value bound as text, join), refusing anything else. Failures
// are message keys; nothing here shows a box.

#include "DatabaseRecords.h"
#include "RecordQuery.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace RecordFilterText {

// The operator combo's entries, in order.
const QStringList &operatorWords();
// The conjunction combo's entries, in order.
const QStringList &conjunctionWords();
// The field combo's entries: the design field of every text binding, in binding order.
QStringList filterFields(const QList<BindingEntry> &bindings);

struct Build
{
    QString text;  // the filter text afterwards
    QString error; // a message key; the text is unchanged then
    bool changed = false;
};
// Appends "field [op] 'value'" to the filter text, joined by the conjunction. A
// non-empty text without a conjunction changes nothing and reports nothing.
Build addCondition(const QString &filterText, const QString &conjunction, const QString &field,
                   const QString &op, const QString &value);

struct Parse
{
    QList<UserFilterTerm> terms;
    QString error; // a message key; no terms then
};
// The terms of a filter text over the bindings' text fields; an empty text gives no
// terms and no error (the filter is removed).
Parse parse(const QString &filterText, const QList<BindingEntry> &bindings);

// The terms as a readable WHERE fragment for the log ("NAME = 'Lee' AND AGE > '30'").
QString describe(const QList<UserFilterTerm> &terms);

} // namespace RecordFilterText
