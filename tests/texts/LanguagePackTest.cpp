/*
 * Checks the table that ties language codes, command ids, text columns and pack names together,
 * and the loading of packs that change what the program and Qt's own buttons say. The pack tests
 * judge a load from outside, through the two caption helpers, so they depend on translations that
 * hold for the whole process. Each pack is therefore a local object that ends with its test, and
 * the plain English captions are expected again afterwards. Tests that need a pack in another
 * folder get its path from the table by command id, so the file has the name the lookup expects.
 */
#include "foundation/texts/LanguagePack.h"
#include "foundation/texts/LanguageTable.h"
#include "foundation/texts/TextLanguages.h"
#include "foundation/texts/ui/MessageBoxPrompt.h"

#include "TempFolder.h"
#include "TestPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QSet>

#include <gtest/gtest.h>

namespace {

// Looks the text up anew on each call, so it follows the translation in force at that moment. With
// none, translate returns the source text "ERROR" itself.
QString errorCaption()
{
    return QCoreApplication::translate("CMsgBoxDlg", "ERROR");
}

// The Cancel button of the program's question box.
QString cancelCaption()
{
    // A new box for each call, because the button gets its text when the box is built; the box is
    // not shown.
    const auto box = MessageBoxPrompt::createBox(PromptKind::Question, QStringLiteral("?"));
    return box->button(QMessageBox::Cancel)->text();
}

// Gives a path inside the program folder, since load refuses a bare file name.
QString deliveredPack(const char *name)
{
    return QDir(TestPaths::programDir()).filePath(QString::fromLatin1(name));
}

} // namespace

TEST(LanguageTable, RowsAgreeWithTheTextDatabaseColumns)
{
    // Two rows with the same column would leave one entry here, and the size would fall short of
    // Count.
    QSet<int> columns;
    for (const LanguageRow &row : LanguageTable::rows()) {
        const QString code = QString::fromUtf16(row.code);
        SCOPED_TRACE(code.toStdString());
        // The code names the text column the row reads.
        ASSERT_TRUE(TextLanguages::isValidIndex(row.textColumn));
        // The assertion above leaves the test on a bad column, so the array is not indexed with
        // it.
        EXPECT_EQ(code.toLower().toStdString(),
                  std::string(TextLanguages::Codes[std::size_t(row.textColumn)]));
        EXPECT_EQ(QString::fromUtf16(row.packName), QStringLiteral("uitext_") + code.toLower());
        EXPECT_EQ(row.rightToLeft, code == u"ARE" || code == u"PER");
        // Addresses are compared: a lookup has to return this very row. The lower-case code also
        // shows that case does not matter.
        EXPECT_EQ(LanguageTable::byCode(code.toLower()), &row);
        EXPECT_EQ(LanguageTable::byTextColumn(row.textColumn), &row);
        columns.insert(row.textColumn);
    }
    EXPECT_EQ(columns.size(), TextLanguages::Count);
    EXPECT_EQ(LanguageTable::byCommand(LanguageTable::Japanese)->textColumn, TextLanguages::Japanese);
    EXPECT_EQ(LanguageTable::byCommand(1223), nullptr); // the odd ids are icons
    EXPECT_EQ(LanguageTable::byCode(u"XYZ"), nullptr);
}

TEST(LanguageTable, PopupListsEveryLanguageOnceEnglishFirst)
{
    QSet<int> seen;
    for (int command : LanguageTable::popupOrder()) {
        EXPECT_NE(LanguageTable::byCommand(command), nullptr) << command;
        seen.insert(command);
    }
    // Counts distinct commands, so a language added to the popup changes this number.
    EXPECT_EQ(seen.size(), 11);
    EXPECT_EQ(LanguageTable::popupOrder().front(), LanguageTable::English);
}

TEST(LanguageTable, ALanguageIsAvailableOnlyWithItsPackEnglishAlways)
{
    TempFolder folder;
    const QString dir = folder.path();
    EXPECT_TRUE(LanguageTable::isAvailable(dir, LanguageTable::English));
    EXPECT_FALSE(LanguageTable::isAvailable(dir, 1236));
    EXPECT_FALSE(LanguageTable::isAvailable(dir, 4711));
    EXPECT_TRUE(LanguageTable::packPath(dir, 4711).isEmpty());

    // An empty file is enough, because availability asks only whether the pack is there, not
    // whether it can be loaded.
    QFile pack(LanguageTable::packPath(dir, 1236));
    ASSERT_TRUE(pack.open(QIODevice::WriteOnly));
    pack.close();
    EXPECT_TRUE(LanguageTable::isAvailable(dir, 1236));
    EXPECT_EQ(QFileInfo(pack.fileName()).fileName(), QStringLiteral("uitext_kor.so"));
}

TEST(LanguagePack, TheDeliveredPacksTranslateAndUnloadingRestoresTheSource)
{
    ASSERT_EQ(errorCaption(), QStringLiteral("ERROR"));
    {
        // Nothing calls unload on this pack; the end of the block destroys it, and the captions
        // checked after the block show that this restores the source.
        LanguagePack japanese;
        const Status loaded = japanese.load(deliveredPack("uitext_jpn.so"));
        ASSERT_TRUE(loaded.ok()) << loaded.message().toStdString();
        EXPECT_TRUE(japanese.isLoaded());
        EXPECT_NE(japanese.handle(), nullptr);
        EXPECT_EQ(errorCaption(), QStringLiteral("エラー"));
        // The toolkit's own buttons follow the pack's language too.
        EXPECT_EQ(cancelCaption(), QStringLiteral("キャンセル"));
    }
    EXPECT_EQ(errorCaption(), QStringLiteral("ERROR"));
    EXPECT_EQ(cancelCaption(), QStringLiteral("Cancel"));

    // This pack's caption equals the source text, so only the status and isLoaded tell whether it
    // is loaded.
    LanguagePack english;
    ASSERT_TRUE(english.load(deliveredPack("uitext_eng.so")).ok());
    EXPECT_EQ(errorCaption(), QStringLiteral("ERROR"));
    english.unload();
    EXPECT_FALSE(english.isLoaded());
}

TEST(LanguagePack, ATestPackCanBeCopiedIntoAnyFolder)
{
    TempFolder folder;
    const QString copy = LanguageTable::packPath(folder.path(), 1222);
    ASSERT_TRUE(QFile::copy(TestPaths::testArabicPack(), copy));
    LanguagePack arabic;
    ASSERT_TRUE(arabic.load(copy).ok());
    EXPECT_EQ(errorCaption(), QStringLiteral("خطأ"));
}

TEST(LanguagePack, AFailedLoadChangesNothing)
{
    TempFolder folder;
    const QString missing = LanguageTable::packPath(folder.path(), 1236);
    QFile notAModule(LanguageTable::packPath(folder.path(), 1242));
    ASSERT_TRUE(notAModule.open(QIODevice::WriteOnly));
    notAModule.write("not a module");
    notAModule.close();

    // Loaded first so that a failed load has something to spoil: the caption has to stay Japanese
    // after each refusal.
    LanguagePack japanese;
    ASSERT_TRUE(japanese.load(deliveredPack("uitext_jpn.so")).ok());

    struct Case
    {
        const char *what;
        QString path;
    };
    const std::vector<Case> cases{
        {"missing file", missing},
        {"not a module", notAModule.fileName()},
        {"relative path", QStringLiteral("uitext_jpn.so")},
        {"a module without a translation", TestPaths::moduleWithoutTranslation()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A new object for each case. Its destruction after a failed load must not take the
        // Japanese translation away, which the next caption check would notice.
        LanguagePack other;
        const Status status = other.load(c.path);
        EXPECT_FALSE(status.ok());
        EXPECT_FALSE(status.message().isEmpty());
        EXPECT_FALSE(other.isLoaded());
        EXPECT_EQ(errorCaption(), QStringLiteral("エラー"));
    }
    EXPECT_FALSE(japanese.load(deliveredPack("uitext_eng.so")).ok()) << "a loaded pack is kept";
    EXPECT_EQ(errorCaption(), QStringLiteral("エラー"));
}
