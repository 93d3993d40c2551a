// Texts of SDK results and of the printer families' status words.

#include "printer/PrtUtils.h"
#include "printer/ResultCodeTable.h"
#include "printer/StatusTextTables.h"

#include "foundation/Places.h"
#include "foundation/texts/TextDatabase.h"
#include "foundation/texts/TextLanguages.h"
#include "foundation/texts/TextLookup.h"
#include "foundation/texts/TextTables.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

#include <QSet>

namespace {

// Every key's text is the key in brackets, so results read as the keys they used;
// "M0107" and the unknown symbol have their own texts, one symbol has none.
class PrinterStatusTextsTest : public ::testing::Test
{
protected:
    // Builds a message map and publishes it to the shared TextTables, where the lookups under test
    // find it.
    void SetUp() override
    {
        auto maps = std::make_shared<TextMaps>();
        // Keys are UTF-16 in the tables but UTF-8 in the map. A key that several families share is
        // inserted again with the same text, which changes nothing.
        const auto add = [&](const char16_t *key) {
            maps->messages.insert(QString::fromUtf16(key).toUtf8(), u'<' + QString::fromUtf16(key) + u'>');
        };
        // Group rows only carry a mask for the rows they cover and no key to look up, so they get
        // no text.
        for (const auto &table : {StatusTextTables::vanta(), StatusTextTables::vanta31(), StatusTextTables::vanta32(),
                                  StatusTextTables::vanta71(), StatusTextTables::vanta60(), StatusTextTables::vanta60x()})
            for (const StatusTextRow &row : table)
                if (!row.group)
                    add(row.key);
        for (const ResultCodeRow &row : ResultCodeTable::all())
            add(row.symbol);
        add(u"M0107");
        // Has to come after the loop over the result codes, which adds this symbol with the
        // others. It gives the tests a known code whose message cannot be found.
        maps->messages.remove("VA_F_DEVIO");
        TextTables::instance().publish(maps);
    }
    // The tables outlive the fixture, so the bracketed texts are dropped before a test that reads
    // the real ones.
    void TearDown() override { TextTables::instance().resetForTests(); }
};

// Each line ends in a carriage return and line feed, the last one too: lines({"E0001"}) is
// "<E0001>\r\n". The status texts are compared with these endings included.
QString lines(std::initializer_list<const char *> keys)
{
    QString text;
    for (const char *key : keys)
        text += u'<' + QString::fromLatin1(key) + QStringLiteral(">\r\n");
    return text;
}

} // namespace

// GetErrorType answers from the code table alone, while GetErrorToString also needs a text for the
// symbol.
TEST_F(PrinterStatusTextsTest, ResultCodesGiveTheirSymbolsMessage)
{
    struct Case
    {
        const char *name;
        uint32_t code;
        const char *symbol;
        const char *message;
    };
    // Two different failures end in the M0107 text. 0 and 0x8000004C are not in the table, so the
    // symbol is the unknown one as well. 0x80000006 is found and keeps its symbol, and only its
    // message falls back.
    const Case cases[] = {
        {"first code", 0x80000000u, "VA_F_FOUNDNODEV", "<VA_F_FOUNDNODEV>"},
        {"last of the SDK", 0x80000382u, "VA_W_NEAREMPTYHOPPER", "<VA_W_NEAREMPTYHOPPER>"},
        {"a smart-card code", 0x80100031u, "VA_F_SCARD_E_SERVER_TOO_BUSY", "<VA_F_SCARD_E_SERVER_TOO_BUSY>"},
        {"0 is no code of the table", 0, "VA_FAIL Or Unknown", "<M0107>"},
        {"a gap between blocks", 0x8000004Cu, "VA_FAIL Or Unknown", "<M0107>"},
        {"a symbol without text", 0x80000006u, "VA_F_DEVIO", "<M0107>"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PrtUtils::GetErrorType(int32_t(c.code)), QString::fromLatin1(c.symbol));
        EXPECT_EQ(PrtUtils::GetErrorToString(int32_t(c.code)), QString::fromLatin1(c.message));
    }
}

TEST_F(PrinterStatusTextsTest, ResultCodeTableHoldsTheBlocksOfBothSubsystems)
{
    int sdk = 0;
    int smartCard = 0;
    QSet<QString> symbols;
    uint32_t previous = 0;
    for (const ResultCodeRow &row : ResultCodeTable::all()) {
        // Strictly greater, so a repeated code fails too, and because the comparison starts at 0,
        // a row with code 0 could not pass.
        EXPECT_GT(row.code, previous) << "codes ascend: the lookup depends on it";
        previous = row.code;
        symbols.insert(QString::fromUtf16(row.symbol));
        EXPECT_NE(QString::fromUtf16(row.description), QString()) << row.code;
        (row.code >= 0x80100000u ? smartCard : sdk) += 1;
    }
    // Codes from 0x80100000 up are counted as smart-card codes and the rest as the SDK's. The two
    // counts add up to the 193 symbols expected below, so a symbol used for two codes would make
    // the set smaller.
    EXPECT_EQ(sdk, 144);
    EXPECT_EQ(smartCard, 49);
    EXPECT_EQ(symbols.size(), 193) << "one symbol per code";
    // Samples from both subsystems, looked up through find, so the search is tested as well as the
    // rows.
    const std::pair<uint32_t, const char16_t *> spots[] = {
        {0x8000004B, u"VA_F_RFCONNECT"},   {0x80000051, u"VA_F_RFALREADYOPENED"}, {0x8000015F, u"VA_F_RFCOMMSTATEFINISH"},
        {0x800001D5, u"VA_F_RFCOMMSTATEERRORTIMEOUT"}, {0x8000020F, u"VA_F_FAILEDTOSET"},
        {0x80000222, u"VA_F_SERIALNORESPONSE"}, {0x8000030D, u"VA_F_DPIMISMATCH"}, {0x8000035E, u"VA_W_HOLDINGPRINTDATA"},
        {0x80100001, u"VA_F_SCARD_F_INTERNAL_ERROR"},
    };
    for (const auto &[code, symbol] : spots) {
        const ResultCodeRow *row = ResultCodeTable::find(code);
        // Stops the test here, because the next line reads through the pointer.
        ASSERT_NE(row, nullptr) << code;
        EXPECT_EQ(QString::fromUtf16(row->symbol), QString::fromUtf16(symbol));
    }
    EXPECT_EQ(QString::fromUtf16(ResultCodeTable::find(0x80000006)->description),
              QStringLiteral("device io operation is failed. for more information, use GetLastError API."));
}

// Each family has its own function and number of words, and each set bit can add one line.
TEST_F(PrinterStatusTextsTest, StatusWordsGiveTheLinesOfTheirFamily)
{
    struct Case
    {
        const char *name;
        QString text;
        QString expected;
    };
    // In the two-bit VANTA case, bits 40 and 41 share one row and give one line, not two. For
    // VANTA31, bit 63 alone gives nothing because its row lies behind a group mask that is clear;
    // with bit 32 set the group opens and both lines appear. A word of 0 gives an empty text
    // without a line end.
    const Case cases[] = {
        {"VANTA card-in failure", PrtUtils::VANTA_GetErrorToString(0x0000000100000000ull), lines({"F0003"})},
        {"VANTA both head bits: one line", PrtUtils::VANTA_GetErrorToString(0x0000030000000000ull), lines({"F0006"})},
        {"VANTA lock and case open before any group", PrtUtils::VANTA_GetErrorToString(0x1000000010000000ull),
         lines({"M0081", "M0084"})},
        {"VANTA ribbon seek", PrtUtils::VANTA_GetErrorToString(0x0001000000000000ull), lines({"E0001"})},
        {"VANTA31 sign bit alone: the group mask is clear", PrtUtils::VANTA31_GetErrorToString(0x8000000000000000ull),
         QString()},
        {"VANTA31 sign bit with bit 32", PrtUtils::VANTA31_GetErrorToString(0x8000000100000000ull),
         lines({"F0003", "F0018"})},
        {"VANTA32 head overheat", PrtUtils::VANTA32_GetErrorToString(0, 0x8000000000000000ull, 0, 0), lines({"E0008"})},
        {"VANTA32 hopper empty and lock in msg2", PrtUtils::VANTA32_GetErrorToString(0, 0, 0x0000000400000800ull, 0),
         lines({"M0085", "M0081"})},
        {"VANTA32 err2 groups", PrtUtils::VANTA32_GetErrorToString(0, 0, 0, 0x8000000000000800ull),
         lines({"F0016", "E0002"})},
        {"VANTA71 message and error words", PrtUtils::VANTA71_GetErrorToString(0x0008000000000000ull, 0x0000000000000003ull),
         lines({"M0084", "F0003", "E0001"})},
        {"VANTA60 six-character keys", PrtUtils::VANTA60_GetErrorToString(0x0801000000000000ull),
         lines({"F00288", "E00333"})},
        {"VANTA60X processing and card flip", PrtUtils::VANTA60X_GetErrorToString(0x0000000400020000ull),
         lines({"M0096", "E0038"})},
        {"no bit set", PrtUtils::VANTA60X_GetErrorToString(0), QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.text, c.expected);
    }
}

// Uses no fixture, so the lookups read the tables loaded from the program folder and not the
// bracketed texts.
TEST(PrinterStatusTextsDatabaseTest, EveryKeyThePrinterTextsUseHasATextInEveryLanguage)
{
    Places::setProgramFolderForTests(TestPaths::programDir());
    // Keys that the status tables do not supply are listed by hand; the loops below add those from
    // the tables.
    QStringList keys = {QStringLiteral("M0107"), QStringLiteral("M0102"), QStringLiteral("M0129"),
                        QStringLiteral("VA_FAIL Or Unknown")};
    for (const auto &table : {StatusTextTables::vanta(), StatusTextTables::vanta31(), StatusTextTables::vanta32(),
                              StatusTextTables::vanta71(), StatusTextTables::vanta60(), StatusTextTables::vanta60x()})
        for (const StatusTextRow &row : table)
            if (!row.group)
                keys.append(QString::fromUtf16(row.key));
    for (const ResultCodeRow &row : ResultCodeTable::all())
        keys.append(QString::fromUtf16(row.symbol));
    // Families share keys such as F0003, and without this a gap would be reported once for each
    // table that uses the key.
    keys.removeDuplicates();

    // Gaps are gathered and reported together at the end, so one run names each key and language
    // concerned.
    QStringList missing;
    for (int language = 0; language < TextLanguages::Count; ++language) {
        // The language has to be chosen before the tables are loaded, since the lookups below read
        // what that load published.
        Utils::SetUiLanguageIndex(language);
        ASSERT_TRUE(Utils::LoadTextTables()) << language;
        for (const QString &key : keys)
            if (Utils::GetMsgString(key).trimmed().isEmpty())
                missing.append(QStringLiteral("%1 in language %2").arg(key).arg(language));
    }
    // The language, the tables and the program folder are shared by the whole process, so they are
    // put back for the tests that follow.
    Utils::SetUiLanguageIndex(0);
    TextTables::instance().resetForTests();
    Places::setProgramFolderForTests({});
    EXPECT_TRUE(missing.isEmpty()) << missing.join(u'\n').toStdString();
}
