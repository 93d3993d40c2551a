#pragma once

// The cards handed to a printer whose result is not recorded yet, kept in a hidden file
// beside the project (".<name>.cards"): the print worker adds a card before the printer
// gets it, its recorded result takes it out. A card still listed at the next open went
// to a printer while the program ended; the open names it and changes no mark.

#include "foundation/Result.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace HandedCardsFile {

struct Card
{
    qint64 recordIndex = 0; // the record's INDEX_
    QString printer;
    QStringList values;     // "field=value", as the card was filled in
    bool operator==(const Card &other) const = default;
};

QString pathFor(const QString &projectFolder, const QString &projectName);

// Replaces the file whole (never through a link); an empty list removes it.
Status write(const QString &projectFolder, const QString &path, const QList<Card> &cards);

// The listed cards; nullopt with an empty reason when there is no file, with the reason
// when it cannot be read or is damaged.
std::optional<QList<Card>> read(const QString &projectFolder, const QString &path, QString *reason);

// One line a card for a box: "INDEX_ 12: NAME=Ada, NO=7 (printer)".
QStringList lines(const QList<Card> &cards);

} // namespace HandedCardsFile
