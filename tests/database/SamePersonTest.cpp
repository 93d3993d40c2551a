// One rule says whether a record is the person a card was made for, wherever a mark is set
// again for a card that came out: the list of cards at a printer and the list of cards
// printed since the Backup copy (the discard) judge a card against its record, the restore
// of the Backup copy judges the working record against the copy's. Each row of the table
// is judged by all three; the lists carry texts only, the discard and the restore compare
// pictures by digest too.

#include "database/CardsLeftAtPrinter.h"
#include "database/MarksThroughRestore.h"
#include "database/PrintedSinceBackup.h"

#include "foundation/sqlite/SQLiteWrapper.h"

#include "TempFolder.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <optional>

namespace {

using namespace Qt::StringLiterals;

const QString kTable = u"Desk_tbl"_s;
const QString kMark = u"PRTMARK"_s;

struct Person
{
    QString name;
    QString department;
    QByteArray photo;
};

enum class Verdict { Same, Other, KeyOnly, NotJudged };

struct Row
{
    const char *what;
    Person card;            // what the card was printed with (the working record, for a restore)
    Person record;          // what the record of its key holds now
    bool noValues = false;  // the card carried no text values (the discard: values not known)
    Verdict list, discard, restore;
};

// A card table holding the people given, keys from 1, marked or not.
void writeTable(const QString &path, const QList<Person> &people, bool marked)
{
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TABLE Desk_tbl (INDEX_ INTEGER PRIMARY KEY, PRTMARK TEXT, PRTINFO TEXT, NAME TEXT, "
                           "DEPT TEXT, PHOTO BLOB)",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_stmt *insert = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "INSERT INTO Desk_tbl VALUES (?, ?, '', ?, ?, ?)", -1, &insert, nullptr), SQLITE_OK);
    for (qsizetype i = 0; i < people.size(); ++i) {
        const QByteArray name = people[i].name.toUtf8(), department = people[i].department.toUtf8();
        sqlite3_bind_int64(insert, 1, i + 1);
        sqlite3_bind_text(insert, 2, marked ? "*" : "", -1, SQLITE_STATIC);
        sqlite3_bind_text(insert, 3, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 4, department.constData(), int(department.size()), SQLITE_TRANSIENT);
        if (people[i].photo.isNull())
            sqlite3_bind_null(insert, 5);
        else
            sqlite3_bind_blob(insert, 5, people[i].photo.constData(), int(people[i].photo.size()), SQLITE_TRANSIENT);
        EXPECT_EQ(sqlite3_step(insert), SQLITE_DONE);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_close(db);
}

} // namespace

TEST(SamePerson, OneRuleForTheListsTheRestoreAndTheDiscard)
{
    using enum Verdict;
    const Row rows[] = {
        {"texts equal", {u"Ada"_s, u"Sales"_s, "jpeg-1"}, {u"Ada"_s, u"Sales"_s, "jpeg-1"}, false, Same, Same, Same},
        {"a text different", {u"Bea"_s, u"Sales"_s, {}}, {u"Bea"_s, u"Finance"_s, {}}, false, Other, Other, Other},
        {"an empty value, empty now", {u"Cy"_s, u""_s, {}}, {u"Cy"_s, u""_s, {}}, false, Same, Same, Same},
        {"an empty value, filled now", {u"Dee"_s, u""_s, {}}, {u"Dee"_s, u"Sales"_s, {}}, false, Other, Other, Other},
        {"no values (a list of the previous version, a design of a picture only)", {u"Eve"_s, u"Sales"_s, {}}, {u"Eva"_s, u"Sales"_s, {}}, true, KeyOnly,
         KeyOnly, NotJudged},
        {"a photo changed", {u"Flo"_s, u"Sales"_s, "jpeg-2"}, {u"Flo"_s, u"Sales"_s, "jpeg-3"}, false, Same, Other,
         Other},
        {"the record edited after its card came out", {u"Farid Weber 136"_s, u"7"_s, {}},
         {u"Farid Weber-Neu 136"_s, u"7"_s, {}}, false, Other, Other, Other},
    };
    TempFolder folder;
    QList<Person> cards, records;
    for (const Row &row : rows) {
        cards.append(row.card);
        records.append(row.record);
    }
    const QString now = folder.file(u"now.db"_s), working = folder.file(u"working.db"_s);
    writeTable(now, records, false);
    writeTable(working, cards, true);
    SQLiteWrapper database(SQLiteWrapper::Role::CardDatabase);
    ASSERT_TRUE(database.Open(now, kTable));
    const auto clearMarks = [&] { ASSERT_TRUE(database.PrepareQuery(u"UPDATE Desk_tbl SET PRTMARK = ''"_s)); };

    // The list of cards at a printer: texts only, by the fields' bound columns (a run's
    // pictures go as files of its own, which the list leaves out).
    QList<HandedCardsFile::Card> listed;
    for (qsizetype i = 0; i < std::size(rows); ++i) {
        const Person &card = rows[i].card;
        HandedCardsFile::Card entry{i + 1, u"VANTA-20"_s, {}, 7, quint64(i + 1), {}, false};
        if (!rows[i].noValues) {
            entry.values = {card.name, card.department};
            entry.fields = {{u"Name"_s, card.name}, {u"Dept"_s, card.department}};
        }
        listed.append(entry);
    }
    const CardsLeftAtPrinter::Report list = CardsLeftAtPrinter::mark(
        database, kTable, kMark, {{u"Name"_s, u"NAME"_s}, {u"Dept"_s, u"DEPT"_s}, {u"Photo"_s, u"PHOTO"_s}}, listed);
    clearMarks();

    // The discard: the cards printed since the Backup copy, against the restored records.
    PrintedSinceBackup printed;
    for (qsizetype i = 0; i < std::size(rows); ++i) {
        const Person &card = rows[i].card;
        printed.printed(i + 1, rows[i].noValues ? std::nullopt
                                                : std::optional(PrintedSinceBackup::Values{
                                                      {u"NAME"_s, false, card.name, {}},
                                                      {u"DEPT"_s, false, card.department, {}},
                                                      {u"PHOTO"_s, true, {}, PrintedSinceBackup::pictureDigest(card.photo)}}));
    }
    const std::optional<PrintedSinceBackup::MarkReport> discard = printed.markAgain(database, kTable, kMark);
    ASSERT_TRUE(discard);
    clearMarks();

    // The restore: the working records marked as printed, against the copy's.
    const Result<MarksThroughRestore::Marked> before = MarksThroughRestore::read(working, kTable, kMark);
    ASSERT_TRUE(before) << before.status().message().toStdString();
    const Result<MarksThroughRestore::Report> restore = MarksThroughRestore::markAgain(database, kTable, kMark, *before);
    ASSERT_TRUE(restore) << restore.status().message().toStdString();

    for (qsizetype i = 0; i < std::size(rows); ++i) {
        const Row &row = rows[i];
        const qint64 key = i + 1;
        SCOPED_TRACE(row.what);
        const auto listedIn = [key](const QList<HandedCardsFile::Card> &cards) {
            return std::ranges::any_of(cards, [key](const auto &card) { return card.recordIndex == key; });
        };
        const auto keyIn = [key](const auto &pairs) {
            return std::ranges::any_of(pairs, [key](const auto &pair) { return pair.first == key; });
        };
        // A card judged by its key alone is marked, and the open's box names every
        // marked card by key and printer.
        EXPECT_EQ(listedIn(list.marked), row.list != Other);
        EXPECT_EQ(listedIn(list.notMatching), row.list == Other);

        EXPECT_EQ(discard->marked.contains(key), row.discard != Other);
        EXPECT_EQ(keyIn(discard->markedByKey), row.discard == KeyOnly);
        EXPECT_EQ(keyIn(discard->notMatching), row.discard == Other);

        if (row.restore == NotJudged)
            continue;
        EXPECT_EQ(keyIn(restore->kept), row.restore != Other);
        EXPECT_EQ(std::ranges::any_of(restore->other, [key](const auto &other) { return other.index == key; }),
                  row.restore == Other);
    }
}
