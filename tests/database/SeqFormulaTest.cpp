// Sequence formulas: what the parser takes and refuses (hostile formats included), how
// a number is formatted, the preview value, and the sequence dialog's formulas and
// refusals.

#include "ProjectFixture.h"

#include "database/DatabaseConstants.h"
#include "database/SeqFormula.h"
#include "database/ui/CSEQDlg.h"

#include "foundation/texts/LanguagePack.h"

#include "WidgetShot.h"
#include "TestPaths.h"

#include <QLineEdit>
#include <QRadioButton>

namespace {

using namespace Qt::StringLiterals;

// Each row goes through the free parser and the manager's ParseSEQ, and the two must agree. The
// accepted rows stand first, so the first refused row finds a stored formula that the manager has
// to clear. Moving a refused row to the top would weaken that check.
TEST(SeqFormula, ParseTakesOneIntegerConversionAndARunnableRange)
{
    const struct
    {
        const char *what;
        QString text;
        // nullopt stands for a refusal. Otherwise the members are format, start, end and step, so
        // counting down from 10 to 1 reads 10, 1, -1.
        std::optional<SeqFormula> parsed;
    } cases[] = {
        {"counting down", uR"(=SEQ("No.%04d", 10, 1, -1))"_s, SeqFormula{u"No.%04d"_s, 10, 1, -1}},
        {"blanks around formula and numbers", uR"(  =SEQ("A%d",  1 ,100,   2 )  )"_s, SeqFormula{u"A%d"_s, 1, 100, 2}},
        {"pieces after the third ignored", uR"(=SEQ("%d", 1, 5, 1, 99))"_s, SeqFormula{u"%d"_s, 1, 5, 1}},
        {"blank-padded with prefix and suffix", uR"(=SEQ("ID-% 5d-X", -5, 5, 5))"_s, SeqFormula{u"ID-% 5d-X"_s, -5, 5, 5}},
        {"a comma inside the format", uR"(=SEQ("A,%03d", 7, 20, 1))"_s, SeqFormula{u"A,%03d"_s, 7, 20, 1}},
        {"the dialog's widest zero padding", uR"(=SEQ("%064d", 1, 2, 1))"_s, SeqFormula{u"%064d"_s, 1, 2, 1}},
        {"equal start and end", uR"(=SEQ("No.%04d", 1, 1, 1))"_s, std::nullopt},
        {"step zero", uR"(=SEQ("%d", 1, 5, 0))"_s, std::nullopt},
        {"step against the range", uR"(=SEQ("%d", 5, 1, 1))"_s, std::nullopt},
        {"negative step upwards", uR"(=SEQ("%d", 1, 5, -1))"_s, std::nullopt},
        {"point after the percent", uR"(=SEQ("%.2d", 1, 5, 1))"_s, std::nullopt},
        {"two conversions", uR"(=SEQ("%d-%d", 1, 5, 1))"_s, std::nullopt},
        {"only two numbers", uR"(=SEQ("%d", 1, 5))"_s, std::nullopt},
        {"-1 written otherwise", uR"(=SEQ("%d", 5, 1, -1x))"_s, std::nullopt},
        {"empty format", uR"(=SEQ("", 1, 5, 1))"_s, std::nullopt},
        {"no quotation marks", uR"(=SEQ(%d, 1, 5, 1))"_s, std::nullopt},
        {"string conversion", uR"(=SEQ("%s", 1, 5, 1))"_s, std::nullopt},
        {"write-back conversion", uR"(=SEQ("%n", 1, 5, 1))"_s, std::nullopt},
        {"hexadecimal conversion", uR"(=SEQ("%x", 1, 5, 1))"_s, std::nullopt},
        {"huge width", uR"(=SEQ("%999999d", 1, 5, 1))"_s, std::nullopt},
        {"width above the cap", uR"(=SEQ("%65d", 1, 5, 1))"_s, std::nullopt},
        {"lone percent", uR"(=SEQ("No.%", 1, 5, 1))"_s, std::nullopt},
        {"escaped percent beside a conversion", uR"(=SEQ("%%%d", 1, 5, 1))"_s, std::nullopt},
        {"formula not at the start", uR"(x=SEQ("%d", 1, 5, 1))"_s, std::nullopt},
        {"no closing parenthesis", uR"(=SEQ("%d", 1, 5, 1)"_s, std::nullopt},
        {"plain text", u"Hello"_s, std::nullopt},
    };
    // The manager object outlives each row, so what one row leaves in m_lastSequence is still
    // there when the next is parsed.
    CVantaDB &db = theVantaDB;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Comparing two optionals checks first whether both hold a formula, then the formula
        // itself, so one line covers acceptance and refusal.
        EXPECT_EQ(SeqFormulas::parse(c.text), c.parsed);
        // The manager keeps the last valid formula and clears it on a refusal.
        EXPECT_EQ(db.ParseSEQ(c.text), c.parsed.has_value());
        // A cleared formula equals a default-constructed SeqFormula, which is what value_or
        // supplies for the refused rows.
        EXPECT_EQ(db.m_lastSequence, c.parsed.value_or(SeqFormula()));
    }
}

// The sign counts towards the width: -42 through %05d gives -0042, five characters in all. A
// format with a conversion that is not accepted comes back unchanged and the value is not used, so
// nothing is read for a %s or %n.
TEST(SeqFormula, FormatWritesOneNumberIntoItsFormat)
{
    const struct
    {
        const char *what;
        QString format;
        int value;
        // One place of the capacity is kept back, as snprintf does for its terminator: No.%05d
        // with 42 would be No.00042, and a capacity of 6 leaves the five characters No.00.
        int capacity;
        QString text;
    } cases[] = {
        {"zero padded", u"%05d"_s, 42, 1024, u"00042"_s},
        {"prefix and suffix", u"A%03dB"_s, 7, 1024, u"A007B"_s},
        {"blank padded", u"%5d"_s, 42, 1024, u"   42"_s},
        {"left aligned", u"[%-4d]"_s, 7, 1024, u"[7   ]"_s},
        {"sign shown", u"%+d"_s, 7, 1024, u"+7"_s},
        {"negative zero padded", u"%05d"_s, -42, 1024, u"-0042"_s},
        {"wider number than width", u"%2d"_s, 12345, 1024, u"12345"_s},
        {"lowest int", u"%d"_s, std::numeric_limits<int>::min(), 1024, u"-2147483648"_s},
        {"width cap", u"%064d"_s, 1, 1024, QString(63, u'0') + u'1'},
        {"cut at capacity", u"No.%05d"_s, 42, 6, u"No.00"_s},
        {"string conversion kept as text", u"%s%n"_s, 1, 1024, u"%s%n"_s},
        {"huge width kept as text", u"%999999d"_s, 1, 1024, u"%999999d"_s},
        {"lone percent kept as text", u"100%"_s, 1, 1024, u"100%"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CVantaDB::FormatSEQ(c.format, c.value, c.capacity), c.text);
    }
}

// A text that parses is shown as its start value formatted, so 7 through A%03d gives A007. A text
// that does not parse, a refused formula included, is shown as it was typed.
TEST(SeqFormula, PreviewShowsTheStartValueOrTheTextItself)
{
    const struct
    {
        QString text;
        QString preview;
    } cases[] = {
        {uR"(=SEQ("A%03d", 7, 20, 1))"_s, u"A007"_s},
        {uR"(  =SEQ("A,%03d", 7, 20, 1) )"_s, u"A,007"_s},
        {uR"(=SEQ("%s", 7, 20, 1))"_s, uR"(=SEQ("%s", 7, 20, 1))"_s},
        {u"Plain value"_s, u"Plain value"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(CVantaDB::GetSeqPreviewValue(c.text), c.preview);
    }
}

// Drives the dialog without showing it: run() fills the boxes, calls accept() and reads the
// outcome from the dialog's result and from db.m_lastFormula, where the dialog leaves the formula
// it built.
class SeqDialogTest : public ProjectFixture
{
protected:
    // Fills the dialog's boxes and presses OK; the formula built, or nothing.
    std::optional<QString> run(const QString &prefix, const QString &size, const QString &suffix, const QString &start,
                               const QString &end, const QString &step, bool zero = true)
    {
        // Emptied before each run, so that a formula from an earlier run cannot pass for this
        // one's, and so that a refusal can be checked by the string still being empty.
        db.m_lastFormula.clear();
        CSEQDlg dialog(db);
        dialog.edit(CSEQDlg::PrefixId)->setText(prefix);
        dialog.edit(CSEQDlg::FormatSizeId)->setText(size);
        dialog.edit(CSEQDlg::SuffixId)->setText(suffix);
        dialog.edit(CSEQDlg::StartId)->setText(start);
        dialog.edit(CSEQDlg::EndId)->setText(end);
        dialog.edit(CSEQDlg::StepId)->setText(step);
        (zero ? dialog.addZeroButton() : dialog.addSpacesButton())->setChecked(true);
        // accept() is called directly, with no event loop. A dialog that refuses its input does
        // not reach the Accepted result, which the next line tests.
        dialog.accept();
        if (dialog.result() != QDialog::Accepted)
            return std::nullopt;
        return db.m_lastFormula;
    }
};

// Prefix A, suffix B and the range 1 to 100 stay fixed while size, step and padding vary. A size
// of 1 or less writes no width at all, even with zero padding chosen, and 500 is brought down to
// 64, the widest the parser takes.
TEST_F(SeqDialogTest, BuildsFormulasTheParserTakes)
{
    const struct
    {
        const char *what;
        // Both are the text typed into the boxes, which is why out-of-range entries such as -3 and
        // 500 can be tried.
        QString size, step;
        bool zero;
        QString formula;
    } cases[] = {
        {"zero padded", u"5"_s, u"1"_s, true, uR"(=SEQ("A%05dB", 1, 100, 1))"_s},
        {"space padded", u"5"_s, u"1"_s, false, uR"(=SEQ("A%5dB", 1, 100, 1))"_s},
        {"size 1", u"1"_s, u"1"_s, true, uR"(=SEQ("A%dB", 1, 100, 1))"_s},
        {"size below 1", u"-3"_s, u"1"_s, true, uR"(=SEQ("A%dB", 1, 100, 1))"_s},
        {"step 0 becomes 1", u"1"_s, u"0"_s, true, uR"(=SEQ("A%dB", 1, 100, 1))"_s},
        {"size above the cap", u"500"_s, u"1"_s, true, uR"(=SEQ("A%064dB", 1, 100, 1))"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const auto formula = run(u"A"_s, c.size, u"B"_s, u"1"_s, u"100"_s, c.step, c.zero);
        // This must stop the test, because the next line dereferences the optional. The message
        // prints the keys of the prompts shown, which tell why the dialog refused.
        ASSERT_TRUE(formula.has_value()) << prompts.keys().join(u' ').toStdString();
        EXPECT_EQ(*formula, c.formula);
        // Round trip: what the dialog builds must be a formula the parser accepts, so the limits
        // of the two have to be changed together.
        EXPECT_TRUE(SeqFormulas::parse(*formula).has_value());
    }
    // The prompts are not cleared between rows, so this one check covers the whole loop.
    EXPECT_TRUE(prompts.keys().isEmpty());
}

// The sign of the step picks the message for a bad range: from 5 to 5 with step 1 gives 2360, with
// step -1 it gives 2266. An empty box and a box that holds no int have messages of their own.
TEST_F(SeqDialogTest, RefusesWhatWouldNotNumberCards)
{
    const struct
    {
        const char *what;
        QString prefix, start, end, step;
        QString message;
    } cases[] = {
        {"empty start", u"A"_s, QString(), u"5"_s, u"1"_s, u"2366"_s},
        {"letters in end", u"A"_s, u"1"_s, u"5a"_s, u"1"_s, u"2367"_s},
        {"lone minus step", u"A"_s, u"1"_s, u"5"_s, u"-"_s, u"2367"_s},
        {"number beyond int", u"A"_s, u"1"_s, u"99999999999"_s, u"1"_s, u"2367"_s},
        {"plus sign", u"A"_s, u"+1"_s, u"5"_s, u"1"_s, u"2367"_s},
        {"end below start", u"A"_s, u"5"_s, u"1"_s, u"1"_s, u"2360"_s},
        {"start equals end, step up", u"A"_s, u"5"_s, u"5"_s, u"1"_s, u"2360"_s},
        {"start equals end, step down", u"A"_s, u"5"_s, u"5"_s, u"-1"_s, u"2266"_s},
        {"start below end, step down", u"A"_s, u"1"_s, u"5"_s, u"-1"_s, u"2266"_s},
        {"percent in prefix", u"5%"_s, u"1"_s, u"5"_s, u"1"_s, u"2363"_s},
        {"quotation mark in prefix", u"\""_s, u"1"_s, u"5"_s, u"1"_s, u"2363"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared for each row, since the exact comparison below would otherwise also see the
        // messages of earlier rows.
        prompts.clear();
        EXPECT_FALSE(run(c.prefix, u"3"_s, QString(), c.start, c.end, c.step).has_value());
        // Exactly one message: the dialog stops at the first thing it refuses and does not report
        // the rest.
        EXPECT_EQ(prompts.keys(), QStringList{c.message});
        EXPECT_TRUE(db.m_lastFormula.isEmpty());
    }
}

TEST_F(SeqDialogTest, StartsWithZeroPaddingAndStepOne)
{
    const struct
    {
        const char *shot;
        // An empty path loads no pack and leaves the English texts in place.
        QString pack;
        QString addZero;
    } languages[] = {
        {"seq_dialog_eng", QString(), u"Add Zero"_s},
        {"seq_dialog_jpn", TestPaths::japanesePack(), u"ゼロを追加"_s},
    };
    for (const auto &language : languages) {
        SCOPED_TRACE(language.shot);
        // Declared before the dialog, so it is destroyed after it and the translation lasts as
        // long as the dialog does. Each round gets a fresh pack.
        LanguagePack pack;
        if (!language.pack.isEmpty())
            ASSERT_TRUE(pack.load(language.pack).ok());
        CSEQDlg dialog(db);
        // The dialog is not shown here, so it is given its layout's size before the screenshot is
        // taken.
        dialog.adjustSize();
        EXPECT_TRUE(dialog.addZeroButton()->isChecked());
        EXPECT_EQ(dialog.addZeroButton()->text(), language.addZero);
        EXPECT_EQ(dialog.edit(CSEQDlg::StepId)->text(), u"1");
        EXPECT_FALSE(WidgetShot::save(&dialog, QString::fromLatin1(language.shot)).isNull());
    }
}

} // namespace
