// The language collations and their comparator.

#include "SqliteFixture.h"

#include "foundation/sqlite/LangCollation.h"

namespace {

// The comparator has the shape of an SQLite collation callback: an untyped context, here the
// locale name, and lengths in bytes instead of terminators.
int compare(const char *locale, const QByteArray &a, const QByteArray &b)
{
    return LangCollationCompare(const_cast<char *>(locale), int(a.size()), a.constData(), int(b.size()), b.constData());
}

TEST(LangCollationCompare, LocaleOrderAndByteFallback)
{
    struct Case
    {
        const char *name;
        const char *locale;
        QByteArray left, right;
        int expected;
    };
    // The fallback rows are chosen so that locale and byte order disagree: "apple" goes before
    // "Banana" in English, but its first byte 0x61 is above 0x42, hence 1. One invalid key is
    // enough to have both compared as bytes.
    const QList<Case> cases = {
        {"English ignores case first", "en_US.UTF-8", "apple", "Banana", -1},
        {"English puts an accented letter beside its base", "en_US.UTF-8", "\xC3\xA9t\xC3\xA9", "zebra", -1},
        {"Spanish puts n-tilde between n and o", "es_ES.UTF-8", "\xC3\xB1", "o", -1},
        {"Korean ignores case first", "ko_KR.UTF-8", "a", "B", -1},
        {"Korean puts Hangul before Latin", "ko_KR.UTF-8", "\xEA\xB0\x80", "a", -1},
        {"equal keys", "ja_JP.UTF-8", "\xE3\x81\x82", "\xE3\x81\x82", 0},
        {"unknown locale compares bytes", "xx_XX.UTF-8", "apple", "Banana", 1},
        {"invalid UTF-8 compares bytes", "en_US.UTF-8", "a\xFF", "B", 1},
        {"a byte prefix sorts first", "xx_XX.UTF-8", "ab", "abc", -1},
        {"empty keys", "en_US.UTF-8", "", "", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const int result = compare(c.locale, c.left, c.right);
        // The sign of the result is what counts, so it is reduced to -1, 0 or 1. Swapping the keys
        // must flip it, since SQLite needs a consistent order.
        EXPECT_EQ((result > 0) - (result < 0), c.expected);
        const int reverse = compare(c.locale, c.right, c.left);
        EXPECT_EQ((reverse > 0) - (reverse < 0), -c.expected);
    }
}

using CollationTest = SqliteTest;

QStringList sortedNames(SqliteTest &test, SQLiteWrapper &db, const QString &collation, bool *prepared = nullptr)
{
    QStringList names;
    // A collation name cannot be a bound parameter, so it goes into the SQL text. SQLite looks the
    // collation up while preparing, and an unregistered one makes the call fail before a row is
    // read.
    const bool ok = db.PrepareQueryGetStrArray_1(QStringLiteral("SELECT name FROM N ORDER BY name COLLATE %1").arg(collation), names);
    if (prepared)
        *prepared = ok;
    (void)test;
    return names;
}

TEST_F(CollationTest, RegisteredOnlyWhenDetailIsYes)
{
    const QStringList words{QStringLiteral("Banana"), QStringLiteral("apple"), QStringLiteral("\uAC00"), QStringLiteral("cherry")};
    struct Case
    {
        const char *name;
        QString detail;
        bool registered;
    };
    const QList<Case> cases = {
        {"YES registers", QStringLiteral("YES"), true},
        {"lower case registers nothing", QStringLiteral("yes"), false},
        {"NO registers nothing", QStringLiteral("NO"), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_prompt.clear();
        // Set before Open, so that the connection is set up under this value.
        m_sortDetail = c.detail;
        SQLiteWrapper db;
        ASSERT_TRUE(db.Open(dbPath(), QStringLiteral("N")));
        // The cases share one database file, so the table of the previous case has to go before
        // CREATE TABLE.
        db.PrepareQuery(QStringLiteral("DROP TABLE IF EXISTS N;"));
        ASSERT_TRUE(db.PrepareQuery(QStringLiteral("CREATE TABLE N (name TEXT);")));
        for (const QString &word : words)
            ASSERT_TRUE(db.PrepareQuery(QStringLiteral("INSERT INTO N VALUES (?)"), {word}));

        bool prepared = false;
        const QStringList korean = sortedNames(*this, db, QStringLiteral("LANG_KOR"), &prepared);
        EXPECT_EQ(prepared, c.registered);
        if (c.registered) {
            // By bytes the order would be Banana, apple, cherry and the Hangul syllable last.
            EXPECT_EQ(korean, (QStringList{QStringLiteral("\uAC00"), QStringLiteral("apple"), QStringLiteral("Banana"), QStringLiteral("cherry")}))
                << "Korean order puts Hangul first and ignores case; bytes would not";
            EXPECT_TRUE(m_prompt.keys().isEmpty());
        } else {
            EXPECT_EQ(m_prompt.keys(), QStringList{QStringLiteral("M0123")});
        }
    }
}

TEST_F(CollationTest, AllElevenCollationsAreRegistered)
{
    m_sortDetail = QStringLiteral("YES");
    SQLiteWrapper db;
    ASSERT_TRUE(db.Open(dbPath(), QStringLiteral("N")));
    ASSERT_TRUE(db.PrepareQuery(QStringLiteral("CREATE TABLE N (name TEXT);")));
    for (const LangCollation &collation : kLangCollations) {
        SCOPED_TRACE(collation.name);
        bool prepared = false;
        // The empty table is enough, because a missing collation already fails in the prepare.
        sortedNames(*this, db, QString::fromLatin1(collation.name), &prepared);
        EXPECT_TRUE(prepared);
    }
    EXPECT_TRUE(m_prompt.keys().isEmpty());
}

} // namespace
