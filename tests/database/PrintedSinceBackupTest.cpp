// The cards printed since the Backup copy was made, marked again after a discard: the
// record its key held before the print, or a record holding what was printed.

#include "database/HandedCardsFile.h"
#include "database/PendingMarksFile.h"
#include "database/PrintedSinceBackup.h"

#include "foundation/sqlite/SQLiteWrapper.h"

#include "TempFolder.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

using namespace Qt::StringLiterals;

const QString kTable = QStringLiteral("Card_tbl");
const QString kMark = QStringLiteral("PRTMARK");

struct Card
{
    QString name;
    QByteArray photo;
};

class PrintedTable : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(database.Open(folder.file(QStringLiteral("Card.db")), kTable));
        ASSERT_TRUE(database.PrepareQuery(
            QStringLiteral("CREATE TABLE Card_tbl (INDEX_ INTEGER PRIMARY KEY, PRTMARK TEXT, NAME TEXT, PHOTO BLOB)")));
    }
    void add(qint64 index, const Card &card)
    {
        ASSERT_TRUE(database.PrepareQuery(QStringLiteral("INSERT INTO Card_tbl VALUES (?, '', ?, ?)"),
                                          {index, card.name, card.photo.isNull() ? QVariant() : QVariant(card.photo)}));
    }
    QString markOf(qint64 index)
    {
        QString mark = QStringLiteral("(none)");
        database.ExcuseQuery(QStringLiteral("SELECT PRTMARK FROM Card_tbl WHERE INDEX_ = %1").arg(index),
                             [&](const QStringList &, const QStringList &row) { mark = row.value(0); });
        return mark;
    }
    static PrintedSinceBackup::Values printedWith(const Card &card)
    {
        return {{QStringLiteral("NAME"), false, card.name.left(PrintedSinceBackup::kTextLimit), {}},
                {QStringLiteral("PHOTO"), true, {}, PrintedSinceBackup::pictureDigest(card.photo)}};
    }

    TempFolder folder;
    SQLiteWrapper database;
};

// A restored record is marked again where it holds what its card was printed with,
// texts exactly and pictures by digest; a card of unknown values by its key alone, and
// named. A record holding other values is named and never marked, and so is a card
// whose record went with the discard.
TEST_F(PrintedTable, ARecordHoldingWhatWasPrintedIsMarkedAgain)
{
    const QString longName = QString(1500, QChar(u'x'));
    enum Outcome { Marked, MarkedByKey, NotMatching, NotMarked };
    const struct
    {
        const char *what;
        std::optional<Card> restored; // the record as the Backup copy holds it
        bool keyTakenAgain;           // deleted in the session, a new record took the key
        std::optional<Card> printed;  // nullopt: printed, its values not known
        Outcome outcome;
    } cases[] = {
        {"as printed", Card{u"Ada"_s, "jpeg-1"}, false, Card{u"Ada"_s, "jpeg-1"}, Marked},
        {"printed without a picture, none there", Card{u"Bob"_s, {}}, false, Card{u"Bob"_s, {}}, Marked},
        {"a value longer than a run sends", Card{longName, {}}, false, Card{longName, {}}, Marked},
        {"renamed in the session, then printed", Card{u"Cy"_s, {}}, false, Card{u"Cyd"_s, {}}, NotMatching},
        {"another photo printed", Card{u"Dee"_s, "jpeg-2"}, false, Card{u"Dee"_s, "jpeg-3"}, NotMatching},
        {"printed, its picture's digest gone", Card{u"Eve"_s, "jpeg-4"}, false, std::nullopt, MarkedByKey},
        {"added in the session", std::nullopt, false, Card{u"Fay"_s, {}}, NotMarked},
        {"key taken again, another person printed", Card{u"Gus"_s, {}}, true, Card{u"Hal"_s, {}}, NotMarked},
        {"key taken again, same values printed", Card{u"Ida"_s, {}}, true, Card{u"Ida"_s, {}}, Marked},
        {"key taken again, values not known", Card{u"Jo"_s, {}}, true, std::nullopt, MarkedByKey},
    };
    PrintedSinceBackup printed;
    qint64 index = (qint64(1) << 32) + 5;
    const qint64 first = index;
    for (const auto &c : cases) {
        if (c.restored)
            add(index, *c.restored);
        if (c.keyTakenAgain)
            printed.deleted(index);
        printed.printed(index, c.printed ? std::optional(printedWith(*c.printed)) : std::nullopt);
        ++index;
    }
    const std::optional<PrintedSinceBackup::MarkReport> report = printed.markAgain(database, kTable, kMark);
    ASSERT_TRUE(report.has_value());
    index = first;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const bool marked = c.outcome == Marked || c.outcome == MarkedByKey;
        EXPECT_EQ(report->marked.contains(index), marked);
        EXPECT_EQ(markOf(index), marked ? u"*"_s : c.restored ? QString() : u"(none)"_s);
        const auto in = [index](const QList<std::pair<qint64, QString>> &list) {
            return std::ranges::any_of(list, [&](const auto &card) { return card.first == index; });
        };
        EXPECT_EQ(in(report->markedByKey), c.outcome == MarkedByKey);
        EXPECT_EQ(in(report->notMatching), c.outcome == NotMatching);
        EXPECT_EQ(in(report->notMarked), c.outcome == NotMarked);
        ++index;
    }
    // The lines name the card's values.
    const auto renamed = std::ranges::find(report->notMatching, first + 3, &std::pair<qint64, QString>::first);
    ASSERT_NE(renamed, report->notMatching.end());
    EXPECT_EQ(renamed->second, u"Cyd"_s);
    const auto added = std::ranges::find(report->notMarked, first + 6, &std::pair<qint64, QString>::first);
    ASSERT_NE(added, report->notMarked.end());
    EXPECT_EQ(added->second, u"Fay"_s);
}

// Printed, then deleted: the restored record is the person printed for, marked; a card
// printed before its record was deleted and another after a new record took the key:
// the first person's record is marked and the second card is named.
TEST_F(PrintedTable, ACardPrintedBeforeItsRecordWasDeletedKeepsItsMark)
{
    add(7, {u"Kim"_s, {}});
    add(8, {u"Lou"_s, {}});
    PrintedSinceBackup printed;
    printed.printed(7, printedWith({u"Kim"_s, {}}));
    printed.deleted(7);
    printed.printed(8, printedWith({u"Lou"_s, {}}));
    printed.deleted(8);
    printed.printed(8, printedWith({u"Max"_s, {}}));
    const std::optional<PrintedSinceBackup::MarkReport> report = printed.markAgain(database, kTable, kMark);
    ASSERT_TRUE(report.has_value());
    EXPECT_EQ(report->marked, (QList<qint64>{7, 8}));
    EXPECT_TRUE(report->markedByKey.isEmpty());
    ASSERT_EQ(report->notMarked.size(), 1);
    EXPECT_EQ(report->notMarked[0], std::make_pair(qint64(8), u"Max"_s));
    EXPECT_EQ(markOf(7), u"*"_s);
    EXPECT_EQ(markOf(8), u"*"_s);

    // Once the working database is the Backup copy again, a print of key 7 is its own:
    // a record holding other values than its card is named as such.
    printed.forgetDeleted();
    printed.printed(7, printedWith({u"Kimberly"_s, {}}));
    ASSERT_TRUE(database.PrepareQuery(u"UPDATE Card_tbl SET PRTMARK = ''"_s));
    const std::optional<PrintedSinceBackup::MarkReport> again = printed.markAgain(database, kTable, kMark);
    ASSERT_TRUE(again.has_value());
    EXPECT_FALSE(again->marked.contains(7));
    EXPECT_EQ(again->notMatching, (QList<std::pair<qint64, QString>>{{7, u"Kimberly"_s}}));
}

TEST_F(PrintedTable, ALastResultThatClearedTheMarkMarksNothing)
{
    add(1, {u"Ada"_s, {}});
    PrintedSinceBackup printed;
    printed.printed(1, printedWith({u"Ada"_s, {}}));
    printed.unprinted(1);
    const std::optional<PrintedSinceBackup::MarkReport> report = printed.markAgain(database, kTable, kMark);
    ASSERT_TRUE(report.has_value());
    EXPECT_TRUE(report->marked.isEmpty());
    EXPECT_TRUE(report->notMarked.isEmpty());
    EXPECT_EQ(markOf(1), QString());
}

// A field added since the Backup copy and printed: the restored table lacks its column,
// so the record does not hold what the card carried: named, not marked.
TEST_F(PrintedTable, AColumnGoneIsAValueTheRecordDoesNotHold)
{
    add(2, {u"Bob"_s, {}});
    PrintedSinceBackup printed;
    printed.printed(2, PrintedSinceBackup::Values{{u"BADGE"_s, false, u"B-7"_s, {}}});
    const std::optional<PrintedSinceBackup::MarkReport> report = printed.markAgain(database, kTable, kMark);
    ASSERT_TRUE(report.has_value());
    EXPECT_TRUE(report->marked.isEmpty());
    EXPECT_EQ(report->notMatching, (QList<std::pair<qint64, QString>>{{2, u"B-7"_s}}));
    EXPECT_EQ(markOf(2), QString());
}

// A new Backup copy holds what was recorded before it started; a result held back while
// the copy was made (and recorded after the reopen) is not in it and stays listed, also
// when it reprints a card listed before.
TEST_F(PrintedTable, ANewBackupCopyClearsOnlyWhatWasRecordedBeforeIt)
{
    PrintedSinceBackup printed;
    printed.printed(1, printedWith({QStringLiteral("Ada"), {}}));
    printed.printed(2, printedWith({QStringLiteral("Bob"), {}}));
    // Deleted before the copy: the copy lacks it, and a later record with that key is
    // the one the copy's key holds.
    printed.deleted(4);
    const quint64 copyStarts = printed.position();
    printed.printed(3, printedWith({QStringLiteral("Cy"), {}}));
    printed.printed(2, printedWith({QStringLiteral("Bob"), {}}));
    printed.clearRecordedBefore(copyStarts);
    EXPECT_EQ(printed.records(), (QList<qint64>{2, 3}));
    add(4, {QStringLiteral("Dan"), {}});
    printed.printed(4, printedWith({QStringLiteral("Daniel"), {}}));
    const std::optional<PrintedSinceBackup::MarkReport> report = printed.markAgain(database, kTable, kMark);
    ASSERT_TRUE(report.has_value());
    // The record the copy's key holds, with other values: named as such, not as a card
    // whose record went with the discard.
    EXPECT_EQ(report->notMatching, (QList<std::pair<qint64, QString>>{{4, QStringLiteral("Daniel")}}));
    EXPECT_FALSE(std::ranges::any_of(report->notMarked, [](const auto &card) { return card.first == 4; }));
    printed.clearRecordedBefore(printed.position());
    EXPECT_TRUE(printed.isEmpty());
}

TEST_F(PrintedTable, ATableThatCannotBeReadIsAFailure)
{
    add(1, {QStringLiteral("Ada"), {}});
    PrintedSinceBackup printed;
    printed.printed(1, printedWith({QStringLiteral("Ada"), {}}));
    QString reason;
    EXPECT_FALSE(printed.markAgain(database, QStringLiteral("Missing_tbl"), kMark, &reason).has_value());
    EXPECT_FALSE(reason.isEmpty());
    database.Close();
    reason.clear();
    EXPECT_FALSE(printed.markAgain(database, kTable, kMark, &reason).has_value());
    EXPECT_FALSE(reason.isEmpty());
}

} // namespace

// A card whose record went with the discard is named by its text fields; an empty field
// leaves no separator behind ("Zed Zulu," read as if a value were missing after it).
TEST_F(PrintedTable, ACardIsNamedByItsFilledFieldsOnly)
{
    const struct
    {
        const char *what;
        QString name, department, named;
    } cases[] = {
        {"both filled", u"Zed Zulu"_s, u"Sales"_s, u"Zed Zulu, Sales"_s},
        {"last empty", u"Zed Zulu"_s, QString(), u"Zed Zulu"_s},
        {"first empty", QString(), u"Sales"_s, u"Sales"_s},
    };
    qint64 key = 100;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        PrintedSinceBackup printed;
        printed.printed(++key, PrintedSinceBackup::Values{{u"NAME"_s, false, c.name, {}}, {u"DEPARTMENT"_s, false, c.department, {}}});
        const std::optional<PrintedSinceBackup::MarkReport> report = printed.markAgain(database, kTable, kMark);
        ASSERT_TRUE(report.has_value());
        ASSERT_EQ(report->notMarked.size(), 1);
        EXPECT_EQ(report->notMarked[0], std::make_pair(key, c.named));
    }
}

namespace {

// What a re-marking did, as one comparable text: marked keys, the lines of both lists
// and the marks the table holds afterwards.
QString markingOf(const PrintedSinceBackup &printed, SQLiteWrapper &database)
{
    EXPECT_TRUE(database.PrepareQuery(u"UPDATE Card_tbl SET PRTMARK = ''"_s));
    const std::optional<PrintedSinceBackup::MarkReport> report = printed.markAgain(database, kTable, kMark);
    if (!report)
        return u"(failed)"_s;
    QStringList lines;
    for (const qint64 index : report->marked)
        lines << u"marked %1"_s.arg(index);
    for (const auto &[index, card] : report->markedByKey)
        lines << u"by key %1 %2"_s.arg(index).arg(card);
    for (const auto &[index, card] : report->notMarked)
        lines << u"named %1 %2"_s.arg(index).arg(card);
    for (const auto &[index, card] : report->notMatching)
        lines << u"other %1 %2"_s.arg(index).arg(card);
    database.ExcuseQuery(u"SELECT INDEX_, PRTMARK FROM Card_tbl ORDER BY INDEX_"_s,
                         [&](const QStringList &, const QStringList &row) { lines << row.join(u'='); });
    return lines.join(u'\n');
}

} // namespace

// The list kept in its file beside the project across an end of the program: read back,
// it marks the same records and names the same cards as the list it was written from,
// keys beyond 32 bits and pictures' digests included, and a discard under way is told
// from marks that only wait. A file damaged anywhere is refused with the reason, never
// read as a shorter list.
TEST_F(PrintedTable, TheListReadBackFromItsFileMarksAndNamesAsBefore)
{
    const qint64 big = (qint64(1) << 62) + 3;
    add(1, {u"Ada"_s, "jpeg-1"});
    add(2, {u"Bob"_s, {}});
    add(big, {u"Cy"_s, {}});
    add(5, {u"Gus"_s, {}});
    PrintedSinceBackup printed;
    printed.printed(1, printedWith({u"Ada"_s, "jpeg-1"}));
    printed.printed(2, printedWith({u"Bobby"_s, {}}));
    printed.printed(big, std::nullopt);
    printed.printed(5, printedWith({u"Gus"_s, {}}));
    printed.deleted(5);
    printed.printed(5, printedWith({u"Hal"_s, {}}));
    printed.printed(9, printedWith({u"Newcomer"_s, {}}));
    printed.deleted(12);

    const QString path = PendingMarksFile::pathFor(folder.path(), u"Card"_s);
    EXPECT_EQ(QFileInfo(path).fileName(), u".Card.marks"_s);
    for (const PendingMarksFile::Stage stage : {PendingMarksFile::Stage::Restoring, PendingMarksFile::Stage::MarksWaiting}) {
        const PendingMarksFile::Owner owner{u"Card.vdq"_s, u"Card.db"_s, u"0f1e"_s};
        ASSERT_TRUE(PendingMarksFile::write(folder.path(), path, stage, printed, owner));
        QString reason;
        const std::optional<PendingMarksFile::Content> read = PendingMarksFile::read(folder.path(), path, &reason);
        ASSERT_TRUE(read.has_value()) << reason.toStdString();
        EXPECT_EQ(read->stage, stage);
        EXPECT_EQ(read->owner, std::optional(owner));
        EXPECT_EQ(read->printed.records(), printed.records());
        EXPECT_EQ(read->printed.cards(), printed.cards());
        EXPECT_EQ(markingOf(read->printed, database), markingOf(printed, database));
        EXPECT_EQ(read->printed.position(), printed.position());
    }

    const QByteArray whole = [&] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    const struct
    {
        const char *what;
        QByteArray bytes;
    } damaged[] = {
        {"cut short", whole.left(whole.size() / 2)},
        {"not an object", "[1, 2]"},
        {"no stage", QByteArray(whole).replace("\"stage\"", "\"stages\"")},
        {"an unknown stage", QByteArray(whole).replace("\"marks\"", "\"later\"")},
        {"a key that is no number", QByteArray(whole).replace("\"index\":\"2\"", "\"index\":\"two\"")},
        {"a key twice", QByteArray(whole).replace("\"index\":\"2\"", "\"index\":\"1\"")},
        {"no list of cards", QByteArray(whole).replace("\"printed\":[", "\"printedd\":[")},
        {"a value without its text", QByteArray(whole).replace("\"text\":", "\"txt\":")},
    };
    for (const auto &d : damaged) {
        SCOPED_TRACE(d.what);
        ASSERT_NE(d.bytes, whole) << "the damage did not apply";
        folder.write(QFileInfo(path).fileName(), d.bytes);
        QString reason;
        EXPECT_FALSE(PendingMarksFile::read(folder.path(), path, &reason).has_value());
        EXPECT_TRUE(reason.contains(QDir::toNativeSeparators(path))) << reason.toStdString();
    }
    ASSERT_TRUE(PendingMarksFile::remove(folder.path(), path));
    QString reason = u"stale"_s;
    EXPECT_FALSE(PendingMarksFile::read(folder.path(), path, &reason).has_value());
    EXPECT_TRUE(reason.isEmpty()) << "no file is not a damaged file";

    // A link planted in the file's place is neither written through nor read.
    TempFolder elsewhere;
    const QString victim = elsewhere.write(u"own.txt"_s, "the user's own file");
    ASSERT_TRUE(QFile::link(victim, path));
    EXPECT_FALSE(PendingMarksFile::write(folder.path(), path, PendingMarksFile::Stage::Restoring, printed, {}));
    EXPECT_FALSE(PendingMarksFile::read(folder.path(), path, &reason).has_value());
    EXPECT_FALSE(reason.isEmpty());
    QFile own(victim);
    ASSERT_TRUE(own.open(QIODevice::ReadOnly));
    EXPECT_EQ(own.readAll(), QByteArray("the user's own file"));
}

// The list of cards at a printer reads back as written, an empty list leaves no file,
// and a damaged one is a reason naming the file, never cards.
TEST(HandedCards, TheListReadsBackAsWrittenAndADamagedOneIsAReason)
{
    using namespace Qt::StringLiterals;
    TempFolder folder;
    const QString path = HandedCardsFile::pathFor(folder.path(), u"Desk"_s);
    EXPECT_EQ(QFileInfo(path).fileName(), u".Desk.cards"_s);
    const QList<HandedCardsFile::Card> cards = {{7, u"Corvel VANTA-31 Card Printer"_s, {u"Ada"_s, u"7"_s}},
                                                {9007199254740993, u"Corvel VANTA-60 Card Printer"_s, {}}};
    ASSERT_TRUE(HandedCardsFile::write(folder.path(), path, cards));
    QString reason;
    EXPECT_EQ(HandedCardsFile::read(folder.path(), path, &reason), std::optional(cards)) << reason.toStdString();
    for (const QString &part : {u"7"_s, u"Ada, 7"_s, u"Corvel VANTA-31 Card Printer"_s})
        EXPECT_TRUE(HandedCardsFile::line(cards[0]).contains(part)) << part.toStdString();

    ASSERT_TRUE(HandedCardsFile::write(folder.path(), path, {}));
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_FALSE(HandedCardsFile::read(folder.path(), path, &reason).has_value());
    EXPECT_TRUE(reason.isEmpty()) << "no file is not a damaged file";

    for (const QByteArray damaged : {QByteArray("{\"cards\":[{\"index\":\"x\"}]}"), QByteArray("{\"cardz\":[]}"),
                                     QByteArray("{\"cards\":[")}) {
        SCOPED_TRACE(damaged.constData());
        folder.write(QFileInfo(path).fileName(), damaged);
        EXPECT_FALSE(HandedCardsFile::read(folder.path(), path, &reason).has_value());
        EXPECT_TRUE(reason.contains(QDir::toNativeSeparators(path))) << reason.toStdString();
    }
}
