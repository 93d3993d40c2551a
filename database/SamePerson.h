#pragma once

// Whether a record is the person a card (or another record) was made for: the one rule
// behind every list beside the project (cards at a printer, cards printed since the
// Backup copy) and behind the marks kept through a restore or a discard. Each value is
// given as a pair, what the card (or the earlier record) held and what the record holds
// now: texts compare exactly as a print run sends them, so an empty text equals only an
// empty one; pictures compare by digest (both sides given as digests, QByteArray). With
// nothing to compare, only the key says who it is.

#include <QList>
#include <QString>
#include <QVariant>

#include <optional>
#include <utility>

namespace SamePerson {

enum class Verdict {
    Same,    // every value compared is the record's
    Other,   // a value differs, or the record (or the column) is gone
    KeyOnly, // nothing carried to compare: the key alone says it, and the card is named
};

// A print run sends at most this much of a text value.
constexpr qsizetype kTextLimit = 1023;

// What was carried, and what the record holds now: nullopt when the record has no such
// column any more.
using Pair = std::pair<QVariant, std::optional<QVariant>>;

// The record of the key is there (false: Other) and holds each value as the pairs say.
Verdict judge(bool recordFound, const QList<Pair> &values);

// The text as a print run sends it.
QString sent(const QVariant &text);

// Same and KeyOnly: the key's record takes the mark.
inline bool marks(Verdict verdict)
{
    return verdict != Verdict::Other;
}

} // namespace SamePerson
