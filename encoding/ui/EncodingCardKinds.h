#pragma once

// The card kinds the encoding set-up offers, their memory and the keys they take: one
// row per kind, indexed as the card type list of the built-in contactless encoder.

#include <QString>
#include <QStringList>

namespace EncodingCardKinds {

// The card type list of the built-in contactless encoder.
QStringList contactlessNames();
// The start blocks a kind offers (built-in contactless encoder), or {"1"}.
QStringList startBlocks(int kind, bool contactlessBuiltIn);
// A key's fixed length for the kind (12 or 8), or 0 when any whole bytes up to
// MaxKeyLength will do.
int fixedKeyLength(int kind, bool contactlessBuiltIn);
constexpr int MaxKeyLength = 510;

// Upper case, only 0-9 and A-F, cut at the maximum.
QString FilterHexKey(const QString &text, int maximum);

} // namespace EncodingCardKinds
