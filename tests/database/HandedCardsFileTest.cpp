// The list of cards at a printer with its appended notes: each note takes the earliest
// listed card of its key that is not printed or settled yet; a note that names no such
// card, or cannot be read, changes nothing.

#include "database/HandedCardsFile.h"

#include "TempFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

using namespace Qt::StringLiterals;
using Card = HandedCardsFile::Card;

// A card known in the results by its printer's name.
Card card(const QString &name, qint64 index, quint64 run, quint64 sequence, bool printed = false, bool failed = false)
{
    Card card;
    card.recordIndex = index;
    card.printer = name;
    card.values = {u"Person %1"_s.arg(index)};
    card.run = run;
    card.sequence = sequence;
    if (run)
        card.fields = {{u"NAME"_s, card.values[0]}};
    card.printed = printed;
    card.failed = failed;
    return card;
}

struct NotesCase
{
    const char *what;
    QList<Card> cards;
    QByteArray notes; // the lines after the list, each starting with its line break
    QStringList left; // printer names, "*" after a printed card, "!" after a failed one
};

} // namespace

TEST(HandedCardsFile, NotesTakeTheEarliestWaitingCardOfTheirKey)
{
    const QList<NotesCase> cases = {
        {"no notes", {card(u"a"_s, 1, 7, 1), card(u"b"_s, 2, 7, 2)}, "", {u"a"_s, u"b"_s}},
        {"settled and printed",
         {card(u"a"_s, 1, 7, 1), card(u"b"_s, 2, 7, 2), card(u"c"_s, 3, 7, 3)},
         "\n{\"settled\":[\"2\",\"7\",\"2\"]}\n{\"printed\":[\"3\",\"7\",\"3\"]}",
         {u"a"_s, u"c*"_s}},
        {"unknown keys and a note of another run",
         {card(u"a"_s, 1, 7, 1)},
         "\n{\"settled\":[\"9\",\"7\",\"1\"]}\n{\"printed\":[\"1\",\"8\",\"1\"]}\n{\"settled\":[\"1\",\"7\",\"2\"]}",
         {u"a"_s}},
        {"a card listed twice: each note takes the earliest still waiting",
         {card(u"a"_s, 1, 7, 1), card(u"b"_s, 1, 7, 1), card(u"c"_s, 1, 7, 1)},
         "\n{\"printed\":[\"1\",\"7\",\"1\"]}\n{\"settled\":[\"1\",\"7\",\"1\"]}",
         {u"a*"_s, u"c"_s}},
        {"repeated notes beyond the cards of their key",
         {card(u"a"_s, 1, 7, 1), card(u"b"_s, 2, 7, 2)},
         "\n{\"settled\":[\"1\",\"7\",\"1\"]}\n{\"settled\":[\"1\",\"7\",\"1\"]}\n{\"settled\":[\"1\",\"7\",\"1\"]}",
         {u"b"_s}},
        {"a printed card is no longer settled by a note",
         {card(u"a"_s, 1, 7, 1), card(u"b"_s, 2, 7, 2, true)},
         "\n{\"printed\":[\"1\",\"7\",\"1\"]}\n{\"settled\":[\"1\",\"7\",\"1\"]}\n{\"settled\":[\"2\",\"7\",\"2\"]}",
         {u"a*"_s, u"b*"_s}},
        {"a card listed printed leaves the note to the next of its key",
         {card(u"a"_s, 4, 7, 1, true), card(u"b"_s, 4, 7, 1)},
         "\n{\"settled\":[\"4\",\"7\",\"1\"]}",
         {u"a*"_s}},
        {"a failed card stays listed, as failed, until a note settles it",
         {card(u"a"_s, 1, 7, 1), card(u"b"_s, 2, 7, 2), card(u"c"_s, 3, 7, 3)},
         "\n{\"failed\":[\"1\",\"7\",\"1\"]}\n{\"failed\":[\"2\",\"7\",\"2\"]}\n{\"settled\":[\"2\",\"7\",\"2\"]}",
         {u"a!"_s, u"c"_s}},
        {"a card written as failed reads so, and a note settles it",
         {card(u"a"_s, 1, 7, 1, false, true), card(u"b"_s, 2, 7, 2, false, true)},
         "\n{\"settled\":[\"2\",\"7\",\"2\"]}",
         {u"a!"_s}},
        {"cards of the previous version",
         {card(u"a"_s, 5, 0, 0), card(u"b"_s, 5, 0, 0), card(u"c"_s, 6, 0, 0)},
         "\n{\"settled\":[\"5\",\"0\",\"0\"]}\n{\"printed\":[\"6\",\"0\",\"0\"]}",
         {u"b"_s, u"c*"_s}},
        {"notes cut short, of numbers or of another shape",
         {card(u"a"_s, 1, 7, 1), card(u"b"_s, 2, 7, 2)},
         "\n{\"settled\":[1,7,1]}\n{\"settled\":[\"1\",\"7\"]}\n{\"other\":[\"1\",\"7\",\"1\"]}\n\n"
         "{\"settled\":[\"01\",\"7\",\"1\"]}\n{\"settled\":[\"2\",\"7\",\"2\"]",
         {u"a"_s, u"b"_s}},
    };
    TempFolder folder;
    const QString path = HandedCardsFile::pathFor(folder.path(), u"Desk"_s);
    for (const NotesCase &row : cases) {
        ASSERT_TRUE(HandedCardsFile::write(folder.path(), path, row.cards)) << row.what;
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write(row.notes);
        file.close();
        QString reason;
        const std::optional<QList<Card>> read = HandedCardsFile::read(folder.path(), path, &reason);
        ASSERT_TRUE(read) << row.what << ": " << reason.toStdString();
        QStringList left;
        for (const Card &listed : *read) {
            left.append(listed.printer + (listed.printed ? u"*"_s : QString()) + (listed.failed ? u"!"_s : QString()));
            const auto written = std::find_if(row.cards.begin(), row.cards.end(), [&](const Card &c) {
                return c.printer == listed.printer;
            });
            Card unchanged = *written;
            unchanged.printed = listed.printed;
            unchanged.failed = listed.failed;
            EXPECT_EQ(listed, unchanged) << row.what;
        }
        EXPECT_EQ(left, row.left) << row.what;
    }
}

// A list is read within three times its size and 100 MB. A damaged or planted file whose
// few bytes would each make a parsed value or a card (empty cards, a card of millions of
// empty fields, nesting as deep as the file) is refused with a reason naming the file,
// as a damaged one is, before it is built; damage deep inside a card is still found.
TEST(HandedCardsFile, AListThatCannotBeReadWithinItsBoundIsRefusedAsDamaged)
{
    constexpr qsizetype kEntries = 7'000'000; // a file of about 20 MB
    const struct
    {
        const char *what;
        QByteArray bytes;
    } rows[] = {
        {"millions of empty cards", "{\"cards\":[" + QByteArray("{},").repeated(kEntries) + "{}]}"},
        {"one card of millions of empty fields",
         "{\"cards\":[{\"index\":\"1\",\"run\":\"1\",\"sequence\":\"1\",\"fields\":["
             + QByteArray("[],").repeated(kEntries) + "[]]}]}"},
        {"nesting as deep as the file", "{\"cards\":" + QByteArray("[").repeated(kEntries) + "]}"},
        {"a card damaged inside, after a good one",
         R"({"cards":[{"index":"1","values":["Ada"]},{"index":"2","values":["Bo",]}]})"},
        {"a list followed by other text on its line", R"({"cards":[{"index":"1"}]} x)"},
    };
    TempFolder folder;
    const QString path = HandedCardsFile::pathFor(folder.path(), u"Desk"_s);
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(row.bytes) == row.bytes.size());
        file.close();
        QString reason;
        EXPECT_FALSE(HandedCardsFile::read(folder.path(), path, &reason).has_value());
        EXPECT_TRUE(reason.contains(QDir::toNativeSeparators(path))) << reason.toStdString();
    }
}

// The list as the worker writes it reads back whole, written pretty or compact, and the
// notes after it apply: the read one card at a time knows the same list.
TEST(HandedCardsFile, AListReadOneCardAtATimeIsTheListWritten)
{
    const QList<Card> cards = {card(u"Corvel VANTA-31 Card Printer"_s, 1, 7, 1),
                               card(u"Corvel VANTA-31 Card Printer"_s, 2, 7, 2),
                               card(u"Corvel VANTA-60 Card Printer"_s, 3, 8, 3, true)};
    TempFolder folder;
    const QString path = HandedCardsFile::pathFor(folder.path(), u"Desk"_s);
    ASSERT_TRUE(HandedCardsFile::write(folder.path(), path, cards));
    QString reason;
    EXPECT_EQ(HandedCardsFile::read(folder.path(), path, &reason), std::optional(cards)) << reason.toStdString();
    ASSERT_TRUE(HandedCardsFile::note(folder.path(), path, cards[1], HandedCardsFile::Note::Settled));
    EXPECT_EQ(HandedCardsFile::read(folder.path(), path, &reason), std::optional(QList<Card>{cards[0], cards[2]}))
        << reason.toStdString();

    // Written by hand with spaces and line breaks, as one object.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray compact = file.readLine().trimmed();
    file.close();
    const QByteArray pretty = QJsonDocument::fromJson(compact).toJson(QJsonDocument::Indented);
    folder.write(QFileInfo(path).fileName(), pretty);
    EXPECT_EQ(HandedCardsFile::read(folder.path(), path, &reason), std::optional(cards)) << reason.toStdString();
}

// The open marks the cards a list named and takes them out of the list as the file holds
// then, not as it read it: a card a run of the same project handed over meanwhile (the
// project opened again while it printed) stays listed; a card listed twice (of the
// previous version, known by record and printer alone) leaves once.
TEST(HandedCardsFile, CardsTakenOutLeaveACardListedSinceTheyWereRead)
{
    TempFolder folder;
    const QString path = HandedCardsFile::pathFor(folder.path(), u"Desk"_s);
    const Card a = card(u"Corvel VANTA-31 Card Printer"_s, 1, 7, 1), b = card(u"Corvel VANTA-31 Card Printer"_s, 2, 7, 2),
               old = card(u"Corvel VANTA-60 Card Printer"_s, 3, 0, 0);
    ASSERT_TRUE(HandedCardsFile::write(folder.path(), path, {a, old, b, old}));
    QString reason;
    const std::optional<QList<Card>> read = HandedCardsFile::read(folder.path(), path, &reason);
    ASSERT_TRUE(read) << reason.toStdString();
    // A run hands a card over while the open marks what it read.
    const Card handedMeanwhile = card(u"Corvel VANTA-31 Card Printer"_s, 4, 9, 5);
    ASSERT_TRUE(HandedCardsFile::write(folder.path(), path, *read + QList<Card>{handedMeanwhile}));
    ASSERT_TRUE(HandedCardsFile::leaveOut(folder.path(), path, {a, old}));
    EXPECT_EQ(HandedCardsFile::read(folder.path(), path, &reason), std::optional(QList<Card>{b, old, handedMeanwhile}))
        << reason.toStdString();

    ASSERT_TRUE(HandedCardsFile::leaveOut(folder.path(), path, {b, old, handedMeanwhile}));
    EXPECT_FALSE(QFileInfo::exists(path)) << "a list left empty stays";
}
