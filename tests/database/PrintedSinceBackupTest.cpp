// The cards printed since the Backup copy was made, marked again after a discard: only
// a record that is still there and holds what its card was printed with.

#include "database/PrintedSinceBackup.h"

#include "foundation/sqlite/SQLiteWrapper.h"

#include "TempFolder.h"

#include <QByteArray>
#include <QMap>

#include <gtest/gtest.h>

namespace {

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

TEST_F(PrintedTable, OnlyARecordHoldingWhatWasPrintedIsMarkedAgain)
{
    const QString longName = QString(1500, QChar(u'x'));
    const struct
    {
        const char *what;
        std::optional<Card> restored; // the record as the Backup copy holds it
        Card printed;
        bool marked;
    } cases[] = {
        {"as printed", Card{QStringLiteral("Ada"), "jpeg-1"}, {QStringLiteral("Ada"), "jpeg-1"}, true},
        {"printed without a picture, none there", Card{QStringLiteral("Bob"), {}}, {QStringLiteral("Bob"), {}}, true},
        {"a value longer than a run sends", Card{longName, {}}, {longName, {}}, true},
        {"the name printed was changed since", Card{QStringLiteral("Cy"), {}}, {QStringLiteral("Cyd"), {}}, false},
        {"another photo printed", Card{QStringLiteral("Dee"), "jpeg-2"}, {QStringLiteral("Dee"), "jpeg-3"}, false},
        {"printed without the photo now there", Card{QStringLiteral("Eve"), "jpeg-4"}, {QStringLiteral("Eve"), {}},
         false},
        {"added since the Backup copy", std::nullopt, {QStringLiteral("Fay"), {}}, false},
    };
    PrintedSinceBackup printed;
    qint64 index = 0;
    for (const auto &c : cases) {
        ++index;
        if (c.restored)
            add(index, *c.restored);
        printed.printed(index, printedWith(c.printed));
    }
    const std::optional<QList<qint64>> marked = printed.markAgain(database, kTable, kMark);
    ASSERT_TRUE(marked.has_value());
    index = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ++index;
        EXPECT_EQ(marked->contains(index), c.marked);
        EXPECT_EQ(markOf(index), c.marked ? QStringLiteral("*") : c.restored ? QString() : QStringLiteral("(none)"));
    }
}

TEST_F(PrintedTable, ALastResultThatClearedTheMarkAndAColumnGoneMarkNothing)
{
    add(1, {QStringLiteral("Ada"), {}});
    add(2, {QStringLiteral("Bob"), {}});
    PrintedSinceBackup printed;
    printed.printed(1, printedWith({QStringLiteral("Ada"), {}}));
    printed.unprinted(1);
    // A field added since the Backup copy and printed: the restored table lacks it.
    printed.printed(2, {{QStringLiteral("BADGE"), false, QStringLiteral("B-7"), {}}});
    const std::optional<QList<qint64>> marked = printed.markAgain(database, kTable, kMark);
    ASSERT_TRUE(marked.has_value());
    EXPECT_TRUE(marked->isEmpty());
    EXPECT_EQ(markOf(1), QString());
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
    const quint64 copyStarts = printed.position();
    printed.printed(3, printedWith({QStringLiteral("Cy"), {}}));
    printed.printed(2, printedWith({QStringLiteral("Bob"), {}}));
    printed.clearRecordedBefore(copyStarts);
    EXPECT_EQ(printed.records(), (QList<qint64>{2, 3}));
    printed.clearRecordedBefore(printed.position());
    EXPECT_TRUE(printed.isEmpty());
}

TEST_F(PrintedTable, ATableThatCannotBeReadIsAFailure)
{
    add(1, {QStringLiteral("Ada"), {}});
    PrintedSinceBackup printed;
    printed.printed(1, printedWith({QStringLiteral("Ada"), {}}));
    EXPECT_FALSE(printed.markAgain(database, QStringLiteral("Missing_tbl"), kMark).has_value());
    database.Close();
    EXPECT_FALSE(printed.markAgain(database, kTable, kMark).has_value());
}

} // namespace
