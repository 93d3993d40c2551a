#pragma once

// The cards a list beside a project names (a printer had them when the program ended, or
// their marks were refused), judged card by card against the card table by the rule of
// SamePerson: a card is this project's when the record with its key still holds the text
// values the card was printed with (a list of the previous version, which named no
// fields, each among the record's texts); a card that carried none (a design whose only
// bound field is a picture) by its key alone, and it is named all the same. Such a record is marked as printed; any other card is named, never
// marked. A failed card clears its record's mark by the same rule: any other is named.

#include "HandedCardsFile.h"
#include "SamePerson.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

class SQLiteWrapper;

namespace CardsLeftAtPrinter {

struct Report
{
    QList<HandedCardsFile::Card> marked;        // marked now
    QList<HandedCardsFile::Card> alreadyMarked; // the record carried its mark already
    QList<HandedCardsFile::Card> refused;       // this project's, the mark not written
    QList<HandedCardsFile::Card> notMatching;   // no record, or one holding other values
    // Failed cards, listed so until their marks' clears were written: the marks they got
    // when they started printing, cleared now, and those the card database refused to
    // clear (their records stay marked).
    QList<HandedCardsFile::Card> cleared;
    QList<HandedCardsFile::Card> notCleared;
    // Failed cards whose records are not their persons (other values, or no record):
    // their marks are left as they are.
    QList<HandedCardsFile::Card> failedNotMatching;
    QString refusal;                            // why the first refused mark or clear was not written
};

// Whether the record row (by the table's columns; nullopt: no record of the key) is the
// card's person: each text field the card carried in its bound column (a field bound to
// no column now is a value the record does not hold), each value of a card of the
// previous version among the record's texts.
SamePerson::Verdict holds(const QStringList &columns, const std::optional<QVariantList> &row,
                          const HandedCardsFile::Card &card, const QHash<QString, QString> &columnOfField);

// holds() against the record of the card's key as the card database holds it now; Other
// when it cannot be read.
SamePerson::Verdict holdsNow(SQLiteWrapper &database, const QString &table, const HandedCardsFile::Card &card,
                             const QHash<QString, QString> &columnOfField);

// Nothing can be told of the cards (the card database is not there, for reason): kept
// as they are, for the next open.
Report unjudged(const QList<HandedCardsFile::Card> &cards, const QString &reason);

// Judges every card and sets the printed mark of each that is this project's, each mark
// alone (a refused one costs no other). A failed card clears the mark its record still
// has, as the run would have, unless a later listing of the record decides it. Runs on
// any thread; touches no widget.
Report mark(SQLiteWrapper &database, const QString &table, const QString &markColumn,
            const QHash<QString, QString> &columnOfField, const QList<HandedCardsFile::Card> &cards);

} // namespace CardsLeftAtPrinter
