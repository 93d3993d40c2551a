#pragma once

// The cards handed to a printer whose result is not recorded yet, kept in a hidden file
// beside the project (".<name>.cards"): the print worker adds a card before the printer
// gets it, its recorded result takes it out. A card still listed at the next open went
// to a printer while the program ended, or came out with a mark the card database
// refused; the open marks its record as printed and names it. One listed as failed
// ended before its mark's clear was written: the open clears the mark.

#include "foundation/Result.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <mutex>
#include <optional>
#include <utility>

namespace HandedCardsFile {

struct Card
{
    qint64 recordIndex = 0; // the record's INDEX_
    QString printer;
    QStringList values;     // the card's values as the operator knows its person
    // The Print press that queued it (its trace) and its place among the hand-overs of
    // this program run: a card handed over again (a Retry) is listed twice, and each
    // result takes out the earliest. Both 0 in a list of the previous version.
    quint64 run = 0;
    quint64 sequence = 0;
    // Field name and value of each text field the card was printed with, to tell whether
    // the record still holds them; empty in a list of the previous version.
    QList<std::pair<QString, QString>> fields;
    // The card came out but its mark could not be written: it waits here for it.
    bool printed = false;
    // The card failed: its record is to lose the mark it got when it started printing.
    // Listed so until the clear is written, so a program ended between clears a mark
    // still there at the next open instead of leaving a card that never came out marked.
    bool failed = false;
    bool operator==(const Card &other) const = default;
};

QString pathFor(const QString &projectFolder, const QString &projectName);

// Held by whoever reads a list to write it again (a hand-over, a result, a release), so
// that no change is written over another's.
std::mutex &turn();

// Replaces the file whole (never through a link), waiting until the disk holds it; an
// empty list removes it.
Status write(const QString &projectFolder, const QString &path, const QList<Card> &cards);

// The cards given left out of the list as the file holds it now, each its earliest listing
// of the same record, printer, Print press and hand-over: a card listed since they were
// read (a run of the project still printing when it was opened again) stays. The caller
// holds turn(). The reason when the list could not be read or written.
Status leaveOut(const QString &projectFolder, const QString &path, const QList<Card> &handled);

// What became of a listed card, appended to the file without waiting for the disk, so a
// card costs the list one wait (its hand-over's write): the settled card is left out, a
// printed card kept as printed and a failed one kept as failed, by every later read; the
// next write drops the notes. A note a kill or a lost disk write cut short is not read:
// the card stays listed as it was, which the open holds as printed. The file must be
// there (ENOENT).
enum class Note { Settled, Printed, Failed };
Status note(const QString &projectFolder, const QString &path, const Card &card, Note note);

// The listed cards, the notes applied; nullopt with an empty reason when there is no
// file, with the reason when it cannot be read, is damaged or cannot be read within
// BesideProjectJson::readBound (it is read one card at a time). Lists of the previous
// version read too.
std::optional<QList<Card>> read(const QString &projectFolder, const QString &path, QString *reason);

// The note applied to a list held in memory, as a read of the file applies it: the
// earliest card of the note's card's key not printed is settled (left out), printed or
// failed.
void applyNote(QList<Card> &cards, const Card &card, Note note);

// What tells the file's content as last seen from any other: a write replaces the file
// (another inode), a note lengthens it. nullopt when there is no file or a link stands
// in its place.
struct Stamp
{
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 modified = 0; // ns
    qint64 changed = 0;  // ns
    bool operator==(const Stamp &other) const = default;
};
std::optional<Stamp> stampOf(const QString &path);

// The card as a box names it: "Record 12: Ada, 7 (printer)".
QString line(const Card &card);

} // namespace HandedCardsFile
