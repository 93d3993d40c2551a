// The cell format dialog: format codes at each locale's last sample and back, the
// result text, General fields, a locale change after a choice, the Persian lists,
// Enter and Esc, and screenshots in English and Japanese.

#include "database/CellFormatCodes.h"
#include "database/ui/CCellFormatDlg.h"

#include "foundation/controls/ui/SpreadList.h"
#include "foundation/texts/LanguagePack.h"

#include "WidgetShot.h"
#include "TestPaths.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using CellFormatCodes::Kind;

// Clicks the centre of a grid cell (a real mouse press and release).
void clickCell(SpreadList *grid, int row, int col)
{
    // cellRect() gives grid coordinates, while QTest wants a position relative to the widget it is
    // given, so the viewport's own offset is taken off.
    const QPoint at = grid->cellRect(row, col).center() - grid->viewport()->geometry().topLeft();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
}

// Sends the whole sequence of a double-click: a plain press and release first, then the
// double-click event. A handler that acted on both halves would toggle a check box twice and leave
// it as it was.
void doubleClickCell(SpreadList *grid, int row, int col)
{
    const QPoint at = grid->cellRect(row, col).center() - grid->viewport()->geometry().topLeft();
    QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
}

// Picks a type in the field grid's drop-down as the operator does.
void chooseType(CCellFormatDlg &dialog, int row, int type)
{
    SpreadList *grid = dialog.fieldGrid();
    // An editor closed earlier can stay a child of the viewport until its deferred delete runs,
    // and processEvents() alone need not run it. The findChild() below could then return the old
    // combo box instead of the new one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // earlier editors
    grid->setCurrentCell(row, CCellFormatDlg::TypeCol);
    // A failed ASSERT returns from this helper only; the calling test goes on to its next line.
    ASSERT_TRUE(grid->editCell());
    auto *combo = grid->viewport()->findChild<QComboBox *>();
    ASSERT_NE(combo, nullptr);
    combo->setCurrentIndex(type);
    // QComboBox emits activated() only for a choice made by the user, not for setCurrentIndex(),
    // so the signal is raised by hand.
    Q_EMIT combo->activated(type);
    QCoreApplication::processEvents();
}

// Shows a dialog filled from a "|"-separated field list. The member order matters: dialog must be
// declared first, because the initialisers of both grid pointers call it. With the default list,
// the names stand in rows 1 to 3 under the header.
struct OpenDialog {
    CCellFormatDlg dialog;
    SpreadList *fields = dialog.fieldGrid();
    SpreadList *formats = dialog.formatGrid();
    explicit OpenDialog(const QString &fieldList = QStringLiteral("|NAME|BIRTH|ISSUED"))
    {
        dialog.m_fieldList = fieldList;
        dialog.show();
        QCoreApplication::processEvents();
    }
};

} // namespace

TEST(CellFormatCodes, LastSampleOfEachLocaleRoundTrips)
{
    const struct {
        const char *locale;
        int dates;
        int times;
        const char *lastDate;
        const char *lastTime;
    } cases[] = {
        {"CHS", 15, 4, "M-12", "1:30:55 PM"},       {"CHT", 15, 4, "M-12", "1:30:55 PM"},
        {"ENG", 14, 6, "14-Mar-2012", "37:30:55"},  {"ESP", 14, 6, "14-mar.-2012", "37:30:55"},
        {"FRA", 13, 6, "14-mars-2012", "37:30:55"}, {"JPN", 15, 6, "M-12", "13時30分55秒"},
        {"KOR", 22, 9, "M-12", "오후 1시 30분"},      {"PER", 3, 2, "14-3-2012 1:30 PM", "1:30 PM"},
        {"PTB", 12, 6, "14-mar-2012", "37:30:55"},  {"RUS", 5, 6, "14-03-12 13:30", "37:30:55"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.locale);
        // indexOf() gives -1 for an unknown name, and the assertion stops the test before that
        // could be used as a locale.
        const int locale = int(CellFormatCodes::locales().indexOf(QString::fromLatin1(c.locale)));
        ASSERT_GE(locale, 0);
        const QStringList dates = CellFormatCodes::samples(locale, Kind::Date);
        const QStringList times = CellFormatCodes::samples(locale, Kind::Time);
        ASSERT_EQ(dates.size(), c.dates);
        ASSERT_EQ(times.size(), c.times);
        // Compared as UTF-8 bytes, because the Japanese and Korean samples are not Latin-1.
        EXPECT_EQ(dates.last().toUtf8(), QByteArray(c.lastDate));
        EXPECT_EQ(times.last().toUtf8(), QByteArray(c.lastTime));
        for (const Kind kind : {Kind::Date, Kind::Time}) {
            // Sample rows count from 1, so the number of samples is also the row of the last one.
            const int row = kind == Kind::Date ? c.dates : c.times;
            const int code = CellFormatCodes::code(locale, kind, row);
            // A code packs locale, kind and row into one number. For ENG, at index 2, the third
            // date is 2 * 10000 + 10100 + 3 = 30103; times start from 10200 instead.
            EXPECT_EQ(code, locale * 10000 + (kind == Kind::Date ? 10100 : 10200) + row);
            const CellFormatCodes::Decoded back = CellFormatCodes::decode(code);
            EXPECT_EQ(back.locale, locale);
            EXPECT_EQ(back.kind, kind);
            EXPECT_EQ(back.sampleRow, row);
            EXPECT_EQ(CellFormatCodes::code(locale, kind, row + 1), 0) << "one past the last sample names none";
        }
    }
    EXPECT_EQ(CellFormatCodes::code(CellFormatCodes::kEnglish, Kind::Date, 3), 30103);
    EXPECT_EQ(CellFormatCodes::decode(0).kind, Kind::General);
    // 30200 has ENG's time base but row 0, which names no sample, so it decodes as General just as
    // 0 does.
    EXPECT_EQ(CellFormatCodes::decode(30200).kind, Kind::General);
}

TEST(CellFormatDlg, SetListsUsedFieldsWithTheirCodes)
{
    OpenDialog open;
    CCellFormatDlg &dialog = open.dialog;
    auto [fields, formats] = std::pair(open.fields, open.formats);
    ASSERT_EQ(fields->rows(), 4);
    EXPECT_EQ(fields->textMatrix(2, CCellFormatDlg::NameCol), QStringLiteral("BIRTH"));
    EXPECT_EQ(fields->textMatrix(2, CCellFormatDlg::TypeCol), QStringLiteral("General"));
    EXPECT_EQ(dialog.localeCombo()->currentText(), QStringLiteral("ENG"));

    chooseType(dialog, 2, 1);
    EXPECT_EQ(fields->textMatrix(2, CCellFormatDlg::TypeCol), QStringLiteral("Date"));
    ASSERT_EQ(formats->rows(), 15) << "the header and ENG's fourteen dates";
    EXPECT_EQ(formats->textMatrix(3, 0), QStringLiteral("03-14-12"));
    // The chosen sample goes to the field grid's current row, which chooseType() left at row 2.
    clickCell(formats, 3, 1);
    EXPECT_TRUE(formats->IsCellChecked(3, 1));
    EXPECT_EQ(fields->textMatrix(2, CCellFormatDlg::SampleCol), QStringLiteral("03-14-12"));
    EXPECT_EQ(fields->textMatrix(2, CCellFormatDlg::CodeCol), QStringLiteral("30103"));
    clickCell(formats, 5, 1);
    EXPECT_FALSE(formats->IsCellChecked(3, 1)) << "one sample at a time";
    // Goes back to the third sample, so that the result checked at the end holds 30103 and not the
    // code of row 5.
    clickCell(formats, 3, 1);

    clickCell(fields, 2, CCellFormatDlg::UseCol);
    clickCell(fields, 3, CCellFormatDlg::UseCol);
    EXPECT_TRUE(fields->textMatrix(2, CCellFormatDlg::UseCol).isEmpty()) << "ticking a box writes no editor text";
    EXPECT_EQ(dialog.findChild<QLineEdit *>(QStringLiteral("1134"))->text(), QStringLiteral("ISSUED"));
    // Only ticked fields reach the result, as NAME:code pairs joined by "|". NAME is left out
    // because its box was never ticked.
    dialog.OnBnClickedSet();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.m_result, QStringLiteral("BIRTH:30103|ISSUED:0")) << "a General field used gives code 0";
    EXPECT_EQ(dialog.m_resultCount, 2);
}

TEST(CellFormatDlg, LocaleChangeKeepsTheStoredCodeUntilTheNextChoice)
{
    OpenDialog open;
    CCellFormatDlg &dialog = open.dialog;
    auto [fields, formats] = std::pair(open.fields, open.formats);
    chooseType(dialog, 1, 2);
    clickCell(formats, 2, 1);
    EXPECT_EQ(fields->textMatrix(1, CCellFormatDlg::CodeCol), QStringLiteral("30202"));

    // The new locale refills the sample list but leaves the field's code alone until a sample is
    // picked.
    dialog.localeCombo()->setCurrentIndex(int(CellFormatCodes::locales().indexOf(QStringLiteral("PER"))));
    EXPECT_EQ(fields->textMatrix(1, CCellFormatDlg::CodeCol), QStringLiteral("30202"));
    ASSERT_EQ(formats->rows(), 3) << "PER offers two time samples";
    // Row 2 exists in both lists, so the tick has to depend on the stored code's locale as well as
    // its row.
    EXPECT_FALSE(formats->IsCellChecked(2, 1)) << "ENG's second sample is not PER's";
    clickCell(formats, 1, 1);
    // PER is at index 7, so its first time is 7 * 10000 + 10200 + 1 = 80201.
    EXPECT_EQ(fields->textMatrix(1, CCellFormatDlg::CodeCol), QStringLiteral("80201"));
    EXPECT_EQ(fields->textMatrix(1, CCellFormatDlg::SampleCol), QStringLiteral("13:30:55"));

    chooseType(dialog, 1, 1);
    EXPECT_EQ(formats->rows(), 4) << "PER offers three date samples";
    EXPECT_TRUE(fields->textMatrix(1, CCellFormatDlg::CodeCol).isEmpty())
        << "a time format does not stay on a field turned into a date";
}

TEST(CellFormatDlg, UnusedFieldLosesItsFormatAndDoubleClickActsOnce)
{
    OpenDialog open;
    CCellFormatDlg &dialog = open.dialog;
    auto [fields, formats] = std::pair(open.fields, open.formats);
    chooseType(dialog, 2, 1);
    // Were both clicks to toggle the box, the sample would end unticked and the code empty.
    doubleClickCell(formats, 4, 1);
    EXPECT_TRUE(formats->IsCellChecked(4, 1));
    EXPECT_EQ(fields->textMatrix(2, CCellFormatDlg::CodeCol), QStringLiteral("30104"));
    clickCell(formats, 4, 1);
    EXPECT_TRUE(fields->textMatrix(2, CCellFormatDlg::CodeCol).isEmpty()) << "unticking the sample clears the field";

    doubleClickCell(fields, 1, CCellFormatDlg::UseCol);
    EXPECT_TRUE(fields->IsCellChecked(1, CCellFormatDlg::UseCol));
    clickCell(fields, 1, CCellFormatDlg::NameCol);
    EXPECT_FALSE(fields->isEditing()) << "field names cannot be edited";
}

TEST(CellFormatDlg, SpaceChoosesASampleAsAClickDoes)
{
    OpenDialog open;
    CCellFormatDlg &dialog = open.dialog;
    chooseType(dialog, 3, 2);
    // The key acts on the current cell of the focused grid, so both are set before Space is sent.
    open.formats->setCurrentCell(3, 1);
    open.formats->setFocus();
    QTest::keyClick(open.formats, Qt::Key_Space);
    EXPECT_TRUE(open.formats->IsCellChecked(3, 1));
    EXPECT_EQ(open.fields->textMatrix(3, CCellFormatDlg::CodeCol), QStringLiteral("30203"));
    open.fields->setCurrentCell(3, CCellFormatDlg::UseCol);
    open.fields->setFocus();
    QTest::keyClick(open.fields, Qt::Key_Space);
    EXPECT_TRUE(open.fields->IsCellChecked(3, CCellFormatDlg::UseCol));
    dialog.OnBnClickedSet();
    EXPECT_EQ(dialog.m_result, QStringLiteral("ISSUED:30203"));
}

TEST(CellFormatDlg, EnterAndEscapeNeitherCloseNorConfirm)
{
    OpenDialog open;
    CCellFormatDlg &dialog = open.dialog;
    // With a field ticked, a confirmation would fill m_result; without one, the empty result
    // checked below would prove nothing.
    dialog.fieldGrid()->SetCellChecked(1, CCellFormatDlg::UseCol, FlexGrid::Checked);
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
        SCOPED_TRACE(key);
        // A plain QDialog closes on Escape and clicks its default button on Enter. The keys are
        // sent to the dialog and to two of its children, since the focused widget sees a key
        // first.
        for (QWidget *target : {static_cast<QWidget *>(&dialog), dialog.findChild<QWidget *>(QStringLiteral("1589")),
                                dialog.findChild<QWidget *>(QStringLiteral("1630"))}) {
            target->setFocus();
            QTest::keyClick(target, key);
            EXPECT_TRUE(dialog.isVisible());
            EXPECT_TRUE(dialog.m_result.isEmpty());
        }
    }
}

TEST(CellFormatDlg, Screenshots)
{
    const struct {
        const char *shot;
        QString pack;
        QString set;
    } languages[] = {
        {"cell_format_eng", QString(), QStringLiteral("Set")},
        {"cell_format_jpn", TestPaths::japanesePack(), QStringLiteral("設定")},
    };
    for (const auto &language : languages) {
        SCOPED_TRACE(language.shot);
        // Declared before the dialog, so the pack is loaded before the dialog is built and
        // outlives it. An empty path loads nothing and leaves the English texts.
        LanguagePack pack;
        if (!language.pack.isEmpty())
            ASSERT_TRUE(pack.load(language.pack).ok());
        OpenDialog open(QStringLiteral("|NAME|BIRTH|ISSUED|DEPARTMENT"));
        CCellFormatDlg &dialog = open.dialog;
        // The sample locale is JPN in both rounds, whatever the language of the dialog's own
        // texts.
        dialog.localeCombo()->setCurrentIndex(int(CellFormatCodes::locales().indexOf(QStringLiteral("JPN"))));
        chooseType(dialog, 2, 1);
        clickCell(dialog.formatGrid(), 1, 1);
        clickCell(dialog.fieldGrid(), 2, CCellFormatDlg::UseCol);
        clickCell(dialog.fieldGrid(), 2, CCellFormatDlg::NameCol);
        // Read through the property system, so the test need not know the widget's class. It shows
        // that the language took effect before the picture is saved.
        EXPECT_EQ(dialog.findChild<QWidget *>(QStringLiteral("1589"))->property("text").toString(), language.set);
        EXPECT_FALSE(WidgetShot::save(&dialog, QString::fromLatin1(language.shot)).isNull());
    }
}
