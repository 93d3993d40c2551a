// A card database from another site whose keys (INDEX_) pass 32 bits: Alice at 5, Bob at
// 2^32 + 5 (the same low 32 bits) and Zed at 0, each with a photo of their own. A key
// cut to 32 bits printed Bob's card with Alice's photo and marked Alice, re-marked
// Alice after a discard and stored Alice's photo in Bob's record at Edit Card; a key of
// 0 was left out of the print run without a word.

#include "AssembledProgram.h"
#include "JourneySteps.h"
#include "OperatorHands.h"

#include "TestCardDesign.h"
#include "WidgetShot.h"

#include "database/CVantaDB.h"
#include "database/ui/CAddCardDlg.h"
#include "database/ui/CModifyCardDlg.h"
#include "database/ui/CardForm.h"
#include "database/ui/CVantaDBMainView.h"
#include "database/ui/CVantaDBView.h"
#include "foundation/controls/ui/ControlIds.h"
#include "foundation/controls/ui/SpreadList.h"
#include "foundation/sqlite/SQLiteWrapper.h"
#include "foundation/sqlite/SqlText.h"
#include "foundation/texts/MessageBoxes.h"
#include "foundation/texts/ui/MessageBoxPrompt.h"
#include "import/ui/CImportTextDlg.h"
#include "platform/ui/RibbonBar.h"
#include "printer/CDocDevManager.h"
#include "printer/ui/CSelPrinterDlg.h"
#include "printqueue/ui/CVantaPrintDlg.h"
#include "shell/ui/CMainFrame.h"
#include "shell/ui/ProgramRecordPane.h"

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QMap>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <limits>

namespace {

using namespace Qt::StringLiterals;

constexpr int kDatabaseTab = 2356, kSave = 1179, kExit = 57665;
constexpr int kPrintRecords = 2379, kEditCard = 1168, kTextButton = 1617;
constexpr int kLanguage = 1315, kJapanese = 1234;
constexpr int kNameColumn = 3;
const QString kPrinter = u"Corvel VANTA-31 Card Printer"_s;

struct Person
{
    QString name;
    qint64 key;
    QRgb quarters[4]; // the photo's top left, top right, bottom left, bottom right
};

const Person kAlice{u"Alice"_s, 5, {qRgb(200, 30, 30), qRgb(30, 200, 30), qRgb(30, 30, 200), qRgb(230, 230, 40)}};
const Person kBob{u"Bob"_s, (qint64(1) << 32) + 5, {qRgb(30, 200, 200), qRgb(200, 30, 200), qRgb(120, 60, 10), qRgb(10, 10, 10)}};
const Person kZed{u"Zed"_s, 0, {qRgb(250, 140, 0), qRgb(0, 90, 40), qRgb(90, 0, 140), qRgb(160, 160, 160)}};

QByteArray photoOf(const Person &person)
{
    QImage image(300, 400, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, person.quarters[(y >= 200 ? 2 : 0) + (x >= 150 ? 1 : 0)]);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

bool near(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) <= 24 && std::abs(qGreen(a) - qGreen(b)) <= 24
           && std::abs(qBlue(a) - qBlue(b)) <= 24;
}

// Whether a picture shows the person's photo over the frame (each quarter's middle);
// the picture may be the card at another scale.
bool showsPhotoOf(const QImage &picture, const Person &person, const RECT &frame, double scale)
{
    if (picture.isNull())
        return false;
    const int w = frame.right - frame.left, h = frame.bottom - frame.top;
    for (int q = 0; q < 4; ++q) {
        const QPoint at(qRound((frame.left + w / 4 + (q % 2) * w / 2) * scale),
                        qRound((frame.top + h / 4 + (q / 2) * h / 2) * scale));
        if (!picture.rect().contains(at) || !near(picture.pixel(at), person.quarters[q]))
            return false;
    }
    return true;
}

QString table()
{
    return SqlText::quoteIdentifier(theVantaDB.m_tableName);
}

// The photo stored in a record, as a picture.
QImage storedPhoto(qint64 key)
{
    QImage photo;
    theVantaDB.cardDatabase().SelectRows(u"SELECT PHOTO FROM %1 WHERE INDEX_ = ?"_s.arg(table()), {key},
                                         [&](const QVariantList &row) { photo = QImage::fromData(row.value(0).toByteArray()); });
    return photo;
}

// The project closed after a save, its card database changed as another site left it,
// and the project opened again.
void reopenWithKeys(AssembledProgram &run, const QList<std::pair<QString, qint64>> &keys)
{
    const QString projectFile = theVantaDB.m_projectFilePath;
    const QString databasePath = theVantaDB.m_databasePath;
    const QString tableName = theVantaDB.m_tableName;
    ASSERT_TRUE(Hands::click(run.ribbon(), kSave));
    run.prompt.clear();
    ASSERT_TRUE(Hands::clickBackstage(run.ribbon(), kExit));
    ASSERT_FALSE(run.frame().isVisible());
    {
        SQLiteWrapper cards;
        ASSERT_TRUE(cards.Open(databasePath, tableName));
        for (const auto &[name, key] : keys)
            ASSERT_TRUE(cards.PrepareQuery(u"UPDATE %1 SET INDEX_ = ? WHERE NAME = ?"_s.arg(SqlText::quoteIdentifier(tableName)),
                                           {key, name}));
        cards.Close();
    }
    ASSERT_TRUE(run.start());
    ASSERT_TRUE(Steps::openFile(run, projectFile));
    ASSERT_EQ(g_docDevManager.m_open_state, CDocDevManager::Open);
}

QStringList panels(AssembledProgram &run)
{
    return QDir(run.programFolder() + u"/printed"_s).entryList({u"card*_side0_colour.png"_s}, QDir::Files, QDir::Name);
}

// The person's row clicked and printed on the VANTA-31: the printer choice's count,
// the print window's one row and the front of the one card printed.
void printOne(AssembledProgram &run, const Person &person)
{
    SpreadList &grid = *Steps::recordGrid(run);
    const int row = Steps::rowNamed(grid, person.name);
    ASSERT_GE(row, 2) << person.name.toStdString() << " is not in the grid";
    Steps::clickCell(grid, row, kNameColumn);
    ASSERT_EQ(grid.GetSelectedRows(), QList<int>{row});
    const QStringList before = panels(run);
    QString counted;
    Hands::whenModal<CSelPrinterDlg>([&](CSelPrinterDlg &dialog) {
        counted = dialog.findChild<QLineEdit *>()->text();
        QComboBox *printers = dialog.printerList();
        printers->setCurrentIndex(printers->findText(kPrinter, Qt::MatchStartsWith));
        QTest::mouseClick(dialog.confirmButton(), Qt::LeftButton);
    });
    ASSERT_TRUE(Hands::click(run.ribbon(), kPrintRecords));
    EXPECT_EQ(counted, u"1"_s);
    auto *window = qobject_cast<CVantaPrintDlg *>(QApplication::activeWindow());
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *found = qobject_cast<CVantaPrintDlg *>(top); found && found->isVisible())
            window = found;
    ASSERT_NE(window, nullptr) << "no print window";
    ASSERT_TRUE(Hands::waitFor([&] { return window->grid()->rows() >= 2; }))
        << person.name.toStdString() << " is not listed in the print window";
    QApplication::processEvents();
    ASSERT_EQ(window->grid()->rows(), 2) << "the print window lists what Select Printer counted";
    ASSERT_TRUE(Steps::printInWindow(*window));
    ASSERT_TRUE(Hands::waitFor([&] { return Steps::printedMarksByName().value(person.name) == u"*"_s; }))
        << person.name.toStdString() << " was printed and is not marked";
    QStringList printed = panels(run);
    for (const QString &panel : before)
        printed.removeOne(panel);
    ASSERT_EQ(printed.size(), 1) << "one card printed";
    const QImage card(run.programFolder() + u"/printed/"_s + printed.first());
    EXPECT_TRUE(showsPhotoOf(card, person, TestCardDesign::PhotoFrame, card.width() / 1012.0))
        << person.name.toStdString() << "'s card does not show their photo";
}

} // namespace

TEST(CardKeysJourney, EachCardCarriesItsOwnRecordWhateverItsKey)
{
    AssembledProgram run;
    ASSERT_TRUE(run.start());
    ASSERT_NE(Steps::projectWithRecords(run, u"Sites"_s, "NAME\nAlice\nBob\nZed\n"), nullptr);
    const QString projectFile = theVantaDB.m_projectFilePath;
    const QString databasePath = theVantaDB.m_databasePath;
    const QString tableName = theVantaDB.m_tableName;
    ASSERT_TRUE(Hands::click(run.ribbon(), kSave));
    run.prompt.clear();
    ASSERT_TRUE(Hands::clickBackstage(run.ribbon(), kExit));
    ASSERT_FALSE(run.frame().isVisible());

    // The card database as it came from the other site: its keys and photos.
    {
        SQLiteWrapper cards;
        ASSERT_TRUE(cards.Open(databasePath, tableName));
        for (const Person *person : {&kAlice, &kBob, &kZed})
            ASSERT_TRUE(cards.PrepareQuery(u"UPDATE %1 SET INDEX_ = ?, PHOTO = ? WHERE NAME = ?"_s.arg(SqlText::quoteIdentifier(tableName)),
                                           {person->key, photoOf(*person), person->name}));
        cards.Close();
    }

    ASSERT_TRUE(run.start());
    ASSERT_TRUE(Steps::openFile(run, projectFile));
    ASSERT_EQ(g_docDevManager.m_open_state, CDocDevManager::Open);
    ASSERT_TRUE(Hands::showTab(run.ribbon(), kDatabaseTab));
    ASSERT_EQ(Steps::recordGrid(run)->rows(), 3 + 2);
    run.prompt.clear();

    // Bob's card, then Zed's (key 0): each their own photo, each their own mark.
    ASSERT_NO_FATAL_FAILURE(printOne(run, kBob));
    EXPECT_EQ(Steps::printedMarksByName(), (QMap<QString, QString>{{u"Alice"_s, QString()}, {u"Bob"_s, u"*"_s}, {u"Zed"_s, QString()}}));
    ASSERT_NO_FATAL_FAILURE(printOne(run, kZed));
    EXPECT_EQ(Steps::printedMarksByName(), (QMap<QString, QString>{{u"Alice"_s, QString()}, {u"Bob"_s, u"*"_s}, {u"Zed"_s, u"*"_s}}));
    EXPECT_EQ(run.prompt.keys(), QStringList());

    // A change of the session (Alice renamed in the grid), discarded at File → Exit with
    // Cancel.
    ASSERT_NO_FATAL_FAILURE(Steps::editCellInPlace(*Steps::recordGrid(run), Steps::rowNamed(*Steps::recordGrid(run), kAlice.name),
                                                   kNameColumn, u"Alicia"_s));
    ASSERT_TRUE(Steps::printedMarksByName().contains(u"Alicia"_s)) << "the rename was not written";
    run.prompt.setAnswer(PromptButton::Cancel);
    ASSERT_TRUE(Hands::clickBackstage(run.ribbon(), kExit));
    EXPECT_FALSE(run.frame().isVisible());
    EXPECT_EQ(run.prompt.keys(), QStringList{u"M0045"_s});

    // Reopened: the printed cards' records are marked again, Alice is not.
    ASSERT_TRUE(run.start());
    run.prompt.setAnswer(PromptButton::Ok);
    ASSERT_TRUE(Steps::openFile(run, projectFile));
    ASSERT_EQ(g_docDevManager.m_open_state, CDocDevManager::Open);
    EXPECT_EQ(Steps::printedMarksByName(), (QMap<QString, QString>{{u"Alice"_s, QString()}, {u"Bob"_s, u"*"_s}, {u"Zed"_s, u"*"_s}}))
        << "the discard re-marked another record than the one printed";
    ASSERT_TRUE(Hands::showTab(run.ribbon(), kDatabaseTab));
    run.prompt.clear();

    // Edit Card on Bob, Modify and Close: every record keeps its own photo.
    SpreadList &grid = *Steps::recordGrid(run);
    Steps::clickCell(grid, Steps::rowNamed(grid, kBob.name), kNameColumn);
    bool modified = false;
    Hands::whenModal<CModifyCardDlg>([&](CModifyCardDlg &dialog) { modified = Hands::clickId(dialog, CModifyCardDlg::ModifyCloseId); });
    ASSERT_TRUE(Hands::click(run.ribbon(), kEditCard));
    EXPECT_TRUE(modified);
    for (const Person *person : {&kAlice, &kBob, &kZed}) {
        const QImage photo = storedPhoto(person->key);
        EXPECT_TRUE(showsPhotoOf(photo, *person, RECT{0, 0, photo.width(), photo.height()}, 1.0))
            << person->name.toStdString() << "'s record lost its photo";
    }

    // Alice's card at last.
    ASSERT_NO_FATAL_FAILURE(printOne(run, kAlice));
    EXPECT_EQ(Steps::printedMarksByName(), (QMap<QString, QString>{{u"Alice"_s, u"*"_s}, {u"Bob"_s, u"*"_s}, {u"Zed"_s, u"*"_s}}));
    EXPECT_EQ(run.printers().journal().count(u"| VantaDCL_Print |"_s), 3);
    run.prompt.setAnswer(PromptButton::Cancel);
    run.frame().close();
}

// A card table made elsewhere whose key column is spelled in another case, as the row id
// or as a plain column of unique keys: SQLite finds it by INDEX_ all the same. The project
// opens and each person's row prints their own card, the second after the first.
TEST(CardKeysJourney, AKeyColumnSpelledInAnotherCasePrintsEachPersonsOwnCard)
{
    const struct
    {
        const char *key;
        bool rowId;
    } spellings[] = {{"index_", true}, {"Index_", false}};
    for (const auto &spelling : spellings) {
        SCOPED_TRACE(spelling.key);
        AssembledProgram run;
        ASSERT_TRUE(run.start());
        ASSERT_NE(Steps::projectWithRecords(run, u"Spelt"_s, "NAME\nAlice\nBob\n"), nullptr);
        const QString projectFile = theVantaDB.m_projectFilePath;
        const QString databasePath = theVantaDB.m_databasePath;
        const QString tableName = SqlText::quoteIdentifier(theVantaDB.m_tableName);
        ASSERT_TRUE(Hands::click(run.ribbon(), kSave));
        run.prompt.clear();
        ASSERT_TRUE(Hands::clickBackstage(run.ribbon(), kExit));
        ASSERT_FALSE(run.frame().isVisible());
        {
            SQLiteWrapper cards;
            ASSERT_TRUE(cards.Open(databasePath, theVantaDB.m_tableName));
            for (const Person *person : {&kAlice, &kBob})
                ASSERT_TRUE(cards.PrepareQuery(u"UPDATE %1 SET INDEX_ = ?, PHOTO = ? WHERE NAME = ?"_s.arg(tableName),
                                               {person->key == kBob.key ? 7 : person->key, photoOf(*person), person->name}));
            if (!spelling.rowId) {
                // The same records in a table of plain columns.
                ASSERT_TRUE(cards.PrepareQuery(u"ALTER TABLE %1 RENAME TO made_elsewhere"_s.arg(tableName)));
                ASSERT_TRUE(cards.PrepareQuery(u"CREATE TABLE %1 AS SELECT * FROM made_elsewhere"_s.arg(tableName)));
                ASSERT_TRUE(cards.PrepareQuery(u"DROP TABLE made_elsewhere"_s));
            }
            ASSERT_TRUE(cards.PrepareQuery(
                u"ALTER TABLE %1 RENAME COLUMN INDEX_ TO %2"_s.arg(tableName, QString::fromLatin1(spelling.key))));
            cards.Close();
        }
        ASSERT_TRUE(run.start());
        ASSERT_TRUE(Steps::openFile(run, projectFile));
        ASSERT_EQ(g_docDevManager.m_open_state, CDocDevManager::Open) << run.prompt.keys().join(u',').toStdString();
        ASSERT_TRUE(Hands::showTab(run.ribbon(), kDatabaseTab));
        run.prompt.clear();
        ASSERT_NO_FATAL_FAILURE(printOne(run, kBob));
        ASSERT_NO_FATAL_FAILURE(printOne(run, kAlice));
        EXPECT_EQ(Steps::printedMarksByName(), (QMap<QString, QString>{{u"Alice"_s, u"*"_s}, {u"Bob"_s, u"*"_s}}));
        EXPECT_EQ(run.prompt.keys(), QStringList());
        run.prompt.setAnswer(PromptButton::Cancel);
        run.frame().close();
    }
}

// A card table whose largest key is the highest a key can be (2^63 - 1): a text import
// into it is refused with a message before its first record, and every record stays as
// it was (the next key wrapped round onto the lowest keys).
TEST(CardKeysJourney, ATextImportAtTheHighestKeyIsRefused)
{
    constexpr qint64 kTop = std::numeric_limits<qint64>::max();
    AssembledProgram run;
    ASSERT_TRUE(run.start());
    ASSERT_NE(Steps::projectWithRecords(run, u"Top"_s, "NAME\nAnn\nBen\n"), nullptr);
    ASSERT_NO_FATAL_FAILURE(reopenWithKeys(run, {{u"Ben"_s, kTop}}));
    const auto records = [] {
        QStringList list;
        theVantaDB.cardDatabase().ExcuseQuery(u"SELECT INDEX_, NAME FROM %1 ORDER BY INDEX_"_s.arg(table()),
                                              [&](const QStringList &, const QStringList &row) { list << row.join(u':'); });
        return list;
    };
    const QStringList before = records();
    ASSERT_EQ(before, (QStringList{u"1:Ann"_s, u"%1:Ben"_s.arg(kTop)}));

    const QString more = run.documents.write(u"more.csv"_s, "NAME\nKim\nLee\n");
    run.prompt.clear();
    run.prompt.setAnswer(PromptButton::Ok);
    bool imported = false;
    bool stayed = false;
    ASSERT_TRUE(Steps::openImport(run, kTextButton, more, CImportTextDlg::staticMetaObject.className(), [&](QDialog &shown) {
        SpreadList *match = static_cast<CImportTextDlg &>(shown).matchingGrid();
        for (int row = 1; row < match->rows(); ++row)
            if (match->textMatrix(row, 1) == u"NAME"_s)
                EXPECT_TRUE(Steps::chooseInCell(*match, row, 4, u"NAME"_s));
        imported = Hands::clickId(shown, CImportTextDlg::ImportId);
        stayed = shown.isVisible();
        shown.reject();
    }));
    ASSERT_TRUE(Hands::waitFor([&] { return imported; })) << "Import was not clicked";
    EXPECT_TRUE(stayed) << "the dialog closed as after an import";
    ASSERT_EQ(run.prompt.keys(), (QStringList{u"M0069"_s, u"CARD_KEYS_EXHAUSTED"_s}));
    EXPECT_EQ(records(), before);

    // The box as the operator reads it, in English and in Japanese.
    const PromptRequest refusal = run.prompt.requests().last();
    for (const bool japanese : {false, true}) {
        if (japanese)
            ASSERT_TRUE(Hands::clickMenuItem(run.ribbon(), kLanguage, kJapanese));
        const QString text = Utils::PromptText(refusal);
        EXPECT_TRUE(text.contains(QString::number(kTop))) << text.toStdString();
        EXPECT_EQ(text.contains(u"キー"_s), japanese) << text.toStdString();
        const std::unique_ptr<QMessageBox> box = MessageBoxPrompt::createBox(PromptKind::Error, text);
        box->show();
        QApplication::processEvents();
        WidgetShot::save(box.get(), japanese ? u"card_keys_exhausted_jpn"_s : u"card_keys_exhausted_eng"_s);
    }
    run.prompt.setAnswer(PromptButton::Cancel);
    run.frame().close();
}

// The same table at the highest key: Add Card, a name typed, Add and Close. The refusal is
// told, the dialog stays with the name typed, and the grid shows the same names in the
// same rows with the same row chosen, after a second refusal too (each refusal left one
// more blank row chosen, and every name blank, until a save); Edit Card then finds the
// chosen record. In English and in Japanese.
TEST(CardKeysJourney, AnAddCardAtTheHighestKeyLeavesTheGridAsItWas)
{
    constexpr qint64 kTop = std::numeric_limits<qint64>::max();
    constexpr int kAddCard = 1166;
    AssembledProgram run;
    ASSERT_TRUE(run.start());
    ASSERT_NE(Steps::projectWithRecords(run, u"Full"_s, "NAME\nAnn\nBen\nCid\n"), nullptr);
    ASSERT_NO_FATAL_FAILURE(reopenWithKeys(run, {{u"Ben"_s, kTop}}));
    ASSERT_TRUE(Hands::showTab(run.ribbon(), kDatabaseTab));
    const auto namesShown = [&] {
        const SpreadList &grid = *Steps::recordGrid(run);
        QStringList names;
        for (int row = 2; row < grid.rows(); ++row)
            names << grid.textMatrix(row, kNameColumn);
        return names;
    };
    SpreadList *grid = Steps::recordGrid(run);
    ASSERT_NE(grid, nullptr);
    Steps::clickCell(*grid, Steps::rowNamed(*grid, u"Cid"_s), kNameColumn);
    const QStringList names = namesShown();
    ASSERT_EQ(names.size(), 3);

    for (const bool japanese : {false, true}) {
        SCOPED_TRACE(japanese ? "jpn" : "eng");
        if (japanese) {
            ASSERT_TRUE(Hands::clickMenuItem(run.ribbon(), kLanguage, kJapanese));
            ASSERT_TRUE(Hands::showTab(run.ribbon(), kDatabaseTab));
            grid = Steps::recordGrid(run);
            Steps::clickCell(*grid, Steps::rowNamed(*grid, u"Cid"_s), kNameColumn);
        }
        ASSERT_EQ(namesShown(), names);
        const QList<int> chosen = grid->GetSelectedRows();
        ASSERT_EQ(chosen, QList<int>{Steps::rowNamed(*grid, u"Cid"_s)});
        run.prompt.clear();
        bool clicked = false, stayed = false;
        QString kept;
        Hands::whenModal<CAddCardDlg>([&](CAddCardDlg &dialog) {
            SpreadList *form = dialog.stringGrid();
            Steps::editCellInPlace(*form, CardForm::kFirstRow, CardForm::ValueCol, u"Dee"_s);
            QPushButton *addAndClose = ControlIds::find<QPushButton>(&dialog, CAddCardDlg::AddCloseId);
            clicked = addAndClose && addAndClose->isVisible() && addAndClose->isEnabled();
            if (clicked)
                QTest::mouseClick(addAndClose, Qt::LeftButton);
            QApplication::processEvents();
            stayed = dialog.isVisible();
            kept = form->textMatrix(CardForm::kFirstRow, CardForm::ValueCol);
            WidgetShot::save(&dialog, u"card_keys_add_refused_form_%1"_s.arg(japanese ? u"jpn"_s : u"eng"_s));
            if (stayed)
                EXPECT_TRUE(Hands::clickId(dialog, CAddCardDlg::CloseId));
        });
        ASSERT_TRUE(Hands::click(run.ribbon(), kAddCard));
        ASSERT_TRUE(clicked) << "no Add and Close to click";
        EXPECT_EQ(run.prompt.keys(), QStringList{u"CARD_KEYS_EXHAUSTED"_s});
        EXPECT_TRUE(stayed) << "the dialog closed although nothing was added";
        EXPECT_EQ(kept, u"Dee"_s) << "the name typed was lost";
        Steps::runEventsBriefly();
        grid = Steps::recordGrid(run);
        ASSERT_NE(grid, nullptr);
        EXPECT_EQ(namesShown(), names);
        EXPECT_EQ(grid->rows(), int(names.size()) + 2) << "a row of no record shows";
        EXPECT_EQ(grid->GetSelectedRows(), chosen);
        WidgetShot::save(&run.frame(), u"card_keys_add_refused_grid_%1"_s.arg(japanese ? u"jpn"_s : u"eng"_s));
    }

    // The chosen row is Cid's record.
    run.prompt.clear();
    QString edited;
    Hands::whenModal<CModifyCardDlg>([&](CModifyCardDlg &dialog) {
        edited = dialog.stringGrid()->textMatrix(CardForm::kFirstRow, CardForm::ValueCol);
        dialog.reject();
    });
    ASSERT_TRUE(Hands::click(run.ribbon(), kEditCard));
    EXPECT_EQ(run.prompt.keys(), QStringList());
    EXPECT_EQ(edited, u"Cid"_s);
    run.prompt.setAnswer(PromptButton::Cancel);
    run.frame().close();
}
